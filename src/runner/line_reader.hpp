// Splitting child output into lines: whole lines that must be UTF-8 (engine and chat runs),
// lines of a decoded chunk (developer run) and the lines of a finished output (patch run).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ulvo::runner {

// The reader's error text for a line that is not UTF-8.
inline constexpr std::string_view k_invalid_utf8 = "stream did not contain valid UTF-8";

// Cuts a byte stream into lines as its pieces arrive. A line feed ends a line and is removed
// together with one carriage return right before it; what is left at the end of the stream is
// one more line. A line that is not UTF-8 stops the reading.
class LineReader {
  public:
    // Calls `on_line(std::string_view)` for every line completed by `bytes`. False once a line
    // was not UTF-8; nothing more is handed out then.
    template <class OnLine> bool feed(std::string_view bytes, OnLine&& on_line) {
        if (m_failed) return false;
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find('\n', start)) != std::string_view::npos;
             start = end + 1) {
            std::string_view line = bytes.substr(start, end - start);
            if (!m_pending.empty()) {
                m_pending.append(line);
                line = m_pending;
            }
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!hand_out(line, on_line)) return false;
            m_pending.clear();
        }
        m_pending.append(bytes.substr(start));
        return true;
    }

    bool failed() const { return m_failed; }

    // The end of the stream: a last line without its line feed.
    template <class OnLine> bool finish(OnLine&& on_line) {
        if (m_failed) return false;
        if (m_pending.empty()) return true;
        const std::string last = std::move(m_pending);
        m_pending.clear();
        return hand_out(std::string_view(last), on_line);
    }

  private:
    template <class OnLine> bool hand_out(std::string_view line, OnLine& on_line) {
        if (!line_is_text(line)) {
            m_failed = true;
            return false;
        }
        on_line(line);
        return true;
    }
    static bool line_is_text(std::string_view line);

    std::string m_pending;
    bool m_failed = false;
};

// The non-empty lines of one decoded chunk: line feeds end lines and go with one carriage
// return right before them; the rest after the last line feed is a line when not empty.
std::vector<std::string_view> chunk_lines(std::string_view chunk);

// Every line of a finished output: as chunk_lines, but empty lines between others stay.
std::vector<std::string> output_lines(std::string_view text);

} // namespace ulvo::runner
