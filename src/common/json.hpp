// The JSON value type, its writers, and the reader's descriptions of found values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ulvo {

// Objects keep the order in which members were added: every written form depends on it.
using Json = nlohmann::ordered_json;

// Compact text of a value, as answers carry it. Invalid UTF-8 cannot reach here from our
// readers, but a stray byte must never turn a write into an exception.
std::string to_compact_text(const Json& value);
// The same text, appended to `out` without an intermediate copy.
void append_compact_text(std::string& out, const Json& value);
// One string as to_compact_text writes it: quoted, with only the quote, the backslash and the
// control characters escaped, and invalid UTF-8 replaced the same way.
void append_json_string(std::string& out, std::string_view text);
// The same without the UTF-8 check: the bytes are copied as they are, only escaped. For writers
// that check the whole text they wrote at once (a string between quotes is UTF-8 exactly when
// the text around it stays UTF-8) and write it again through the value writer if not.
void append_json_string_unchecked(std::string& out, std::string_view text);

// Two-space indented text without a final line feed, as the files hold it.
std::string to_pretty_text(const Json& value);

// Shortest text that reads back to the same double, with ".0" on whole numbers and an
// exponent (1e-7, 1.5e300) below 1e-4 and from 1e16 on. Not the answers' float form, which
// stays the JSON writer's.
std::string format_float(double value);

// How reader messages name a value that was found where something else was expected.
std::string describe_bool(bool value);
std::string describe_integer(std::int64_t value);
std::string describe_unsigned(std::uint64_t value);
std::string describe_float(double value);
std::string describe_string(std::string_view text);
std::string describe_value(const Json& value);

// The reader's message templates.
std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);

} // namespace ulvo
