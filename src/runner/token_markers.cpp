// Reading marker lines. A part without its key counts as 0; any invalid number drops the line.
#include "runner/token_markers.hpp"

#include <array>
#include <limits>

namespace ulvo::runner {
namespace {

// Recognises token marker lines and reads their counts. A table ties each line prefix to its event
// name and to the keys expected, in order; kind_of searches it for both the plain test and the
// full reading. read_marker then cuts the text between prefix and closing bracket at commas and
// has read_i32 check each number.
struct MarkerKind {
    std::string_view prefix;
    std::string_view event;
    std::vector<std::string_view> keys;
};

const std::array<MarkerKind, 2>& marker_kinds() {
    static const std::array<MarkerKind, 2> kinds = {{
        {"[TOKEN_UPDATE:", "token-update", {"input=", "output="}},
        {"[TOKENS_FINAL:", "tokens-final", {"input=", "output=", "total="}},
    }};
    return kinds;
}

// The pointer refers to the static table, so it stays valid after the call.
const MarkerKind* kind_of(std::string_view line) {
    for (const auto& kind : marker_kinds())
        if (line.starts_with(kind.prefix)) return &kind;
    return nullptr;
}

} // namespace

bool is_marker_line(std::string_view line) { return kind_of(line) != nullptr; }

std::optional<std::int32_t> read_i32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    // The magnitude is gathered as a positive number, so a negative may reach 2147483648, one more
    // than a positive.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking after every digit keeps the value small enough that the next multiplication by
        // ten cannot overflow 64 bits.
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<TokenCounts> read_marker(std::string_view line) {
    const MarkerKind* kind = kind_of(line);
    if (kind == nullptr || line.size() == kind->prefix.size() || line.back() != ']')
        return std::nullopt;
    std::string_view body = line.substr(kind->prefix.size(), line.size() - kind->prefix.size() - 1);

    std::vector<std::string_view> parts;
    for (std::size_t comma; (comma = body.find(',')) != std::string_view::npos;
         body.remove_prefix(comma + 1))
        parts.push_back(body.substr(0, comma));
    parts.push_back(body);
    // Too few parts reject the line, while parts beyond the expected keys are ignored.
    if (parts.size() < kind->keys.size()) return std::nullopt;

    TokenCounts marker{kind->event, {}};
    for (std::size_t i = 0; i < kind->keys.size(); ++i) {
        // Keys are matched by position: "input=12,output=5" gives 12 and 5, but the swapped order
        // gives 0 and 0. A key with nothing after it is an invalid number, not 0.
        const std::string_view number =
            parts[i].starts_with(kind->keys[i]) ? parts[i].substr(kind->keys[i].size()) : "0";
        const auto value = read_i32(number);
        if (!value) return std::nullopt;
        marker.counts.push_back(*value);
    }
    return marker;
}

} // namespace ulvo::runner
