// The engine's token-count marker lines: "[TOKEN_UPDATE:input=I,output=O]" and
// "[TOKENS_FINAL:input=I,output=O,total=T]".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ulvo::runner {

struct TokenCounts {
    std::string_view event; // "token-update" or "tokens-final"
    std::vector<std::int32_t> counts;
};

// True when the line begins with one of the two prefixes; such a line never becomes answer
// text, well-formed or not.
bool is_marker_line(std::string_view line);

// The event of a well-formed marker line; nullopt for any other line (a malformed marker is
// dropped).
std::optional<TokenCounts> read_marker(std::string_view line);

// Decimal text with an optional single sign that fits a signed 32-bit integer.
std::optional<std::int32_t> read_i32(std::string_view text);

} // namespace ulvo::runner
