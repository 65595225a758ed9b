// Fuzz target of the strict record readers. Besides "never crash", it checks that a read
// which succeeds writes back text that reads to the same records, that every failure
// carries a position inside the text, and that the reader calls a text malformed only where
// an independent parser (nlohmann) rejects it too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/utf8.hpp"
#include "workspace/config.hpp"
#include "workspace/records.hpp"

namespace {

using namespace ulvo;
using namespace ulvo::workspace;

void check(bool condition) {
    if (!condition) std::abort();
}

bool is_syntax_message(std::string_view message) {
    for (std::string_view prefix :
         {"EOF while", "expected", "key must be a string", "trailing comma", "control character",
          "invalid escape", "invalid number", "lone leading", "unexpected end of hex"}) {
        if (message.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

void check_failure(std::string_view text, const std::string& error) {
    const std::size_t at = error.rfind(" at line ");
    check(at != std::string::npos);
    const std::size_t column_at = error.rfind(" column ");
    const std::size_t line = std::strtoull(error.c_str() + at + 9, nullptr, 10);
    const std::size_t column = std::strtoull(error.c_str() + column_at + 8, nullptr, 10);
    std::size_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    check(line >= 1 && line <= lines);
    check(column <= text.size());
    if (is_syntax_message(error)) check(!nlohmann::json::accept(text));
}

// The reader checks a skipped string for form only, so a lone surrogate escape inside an ignored
// value passes where nlohmann refuses it. The independent check compares texts in which every
// surrogate escape is made an ordinary one.
std::string without_surrogate_escapes(std::string_view text) {
    std::string out(text);
    bool in_string = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!in_string) {
            in_string = out[i] == '"';
            continue;
        }
        if (out[i] == '"') {
            in_string = false;
            continue;
        }
        if (out[i] != '\\') continue;
        if (i + 5 < out.size() && out[i + 1] == 'u') {
            const std::string hex = out.substr(i + 2, 4);
            char* end = nullptr;
            const unsigned long unit = std::strtoul(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 4 && unit >= 0xD800 && unit <= 0xDFFF)
                out.replace(i + 2, 4, "0041");
        }
        ++i; // the escaped character
    }
    return out;
}

template <class Record> void exercise_list(std::string_view text) {
    const auto records = read_list<Record>(text);
    if (!records) {
        check_failure(text, records.error());
        return;
    }
    check(nlohmann::json::accept(without_surrogate_escapes(text)));
    const auto again = read_list<Record>(to_pretty_text(*records));
    check(again.has_value());
    check(to_json(*again) == to_json(*records));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every caller hands the reader UTF-8 text: files are checked, child output is decoded.
    const std::string text =
        decode_utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    exercise_list<ChatHistoryItem>(text);
    exercise_list<Skill>(text);
    exercise_list<InstalledApp>(text);
    exercise_list<GeneratedImage>(text);
    exercise_list<Agent>(text);
    if (const auto npu = read_one<NPUInfo>(text); !npu) check_failure(text, npu.error());
    if (const auto config = read_config_text(text); !config) {
        check_failure(text, config.error());
    } else {
        const auto again = read_config_text(to_pretty_text(*config));
        check(again.has_value() && to_json(*again) == to_json(*config));
    }
    return 0;
}
