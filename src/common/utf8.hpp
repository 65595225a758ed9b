// UTF-8 checks, lossy decoding (invalid sequences become U+FFFD) and Unicode white-space trimming.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ulvo {

bool is_valid_utf8(std::string_view bytes);

// The ways of checking that this processor can run, the byte-at-a-time one first; is_valid_utf8
// takes the last. Tests compare them all.
struct Utf8Check {
    const char* name;
    bool (*is_valid)(std::string_view bytes);
};
std::vector<Utf8Check> available_utf8_checks();

// Each maximal invalid subpart becomes one U+FFFD, the same rule as WHATWG and most runtimes,
// so texts decoded here match what the platform scripts print about themselves.
std::string decode_utf8_lossy(std::string_view bytes);

// Removes characters with the Unicode White_Space property from both ends.
std::string_view trim_unicode_whitespace(std::string_view text);

} // namespace ulvo
