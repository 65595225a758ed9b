// Line splitting of child output.
#include "runner/line_reader.hpp"

#include "common/utf8.hpp"

namespace ulvo::runner {

// Cuts text at line feeds for callers that hold a whole chunk or a finished output, and supplies
// the UTF-8 test behind LineReader.
bool LineReader::line_is_text(std::string_view line) { return is_valid_utf8(line); }

namespace {

template <class OnLine> void split_lines(std::string_view text, OnLine&& on_line) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        std::string_view line = text.substr(start, end - start);
        // Just one carriage return goes, and only before a line feed; an unterminated last line
        // keeps its own.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        on_line(line);
    }
    if (start < text.size()) on_line(text.substr(start));
}

} // namespace

std::vector<std::string_view> chunk_lines(std::string_view chunk) {
    std::vector<std::string_view> lines;
    split_lines(chunk, [&](std::string_view line) {
        // These views point into the chunk, so it must outlive them.
        if (!line.empty()) lines.push_back(line);
    });
    return lines;
}

std::vector<std::string> output_lines(std::string_view text) {
    std::vector<std::string> lines;
    split_lines(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

} // namespace ulvo::runner
