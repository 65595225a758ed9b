// Writers and value descriptions shared by every JSON reader and writer.
#include "common/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/byte_scan.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"

namespace ulvo {

// Turns JSON values into text in two ways: as JSON output, compact or indented, and as short
// descriptions that error messages quote. The output writers replace broken UTF-8 instead of
// throwing; strings take a faster path that copies plain runs whole once the text is known to be
// valid. The descriptions start from a value's type, go through the describe functions, and end up
// as the found part of the message builders at the end. No state is kept between calls.
std::string to_compact_text(const Json& value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

void append_compact_text(std::string& out, const Json& value) {
    // What dump() does, with `out` as the output instead of a fresh string.
    nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(out), ' ',
                                              nlohmann::detail::error_handler_t::replace);
    // Pretty printing and ASCII-only output are both off, so the result matches to_compact_text
    // and non-ASCII characters stay as UTF-8.
    writer.dump(value, false, false, 0);
}

void append_json_string(std::string& out, std::string_view text) {
    if (!is_valid_utf8(text)) {
        // Only the library knows its own replacement of broken sequences byte for byte.
        append_compact_text(out, Json(std::string(text)));
        return;
    }
    // Room for the text and its two quotes; escapes may still make the string grow.
    out.reserve(out.size() + text.size() + 2);
    append_json_string_unchecked(out, text);
}

// The caller must pass valid UTF-8: bytes from 0x80 up are copied as they are, so broken sequences
// would reach the output.
void append_json_string_unchecked(std::string& out, std::string_view text) {
    out += '"';
    std::size_t run = 0; // start of the bytes not yet copied
    // For a, line feed, b: the scan stops at 1, "a" is copied and run becomes 2, the escape is
    // written, the next scan returns the size 3, and the append after the loop adds "b".
    for (std::size_t i = find_json_escape(text, 0); i < text.size();
         i = find_json_escape(text, i + 1)) {
        out.append(text.data() + run, i - run);
        run = i + 1;
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            constexpr char hex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escaped, sizeof escaped);
        }
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

std::string to_pretty_text(const Json& value) {
    return value.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string format_float(double value) {
    // JSON has no notation for infinities or NaN; the library writes them as null.
    if (!std::isfinite(value)) return Json(value).dump();
    char text[64];
    // Shortest digits that read back as the same double, in the notation that keeps them
    // plain: fixed between 1e-4 and 1e16, an exponent without "+" or leading zeros outside.
    const char* end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    const std::string_view scientific(text, static_cast<std::size_t>(end - text));
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over.
    const char* digits = scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0);
    std::from_chars(digits, scientific.data() + scientific.size(), exponent);
    // 1e16 arrives as "1e+16" and leaves as "1e16"; 0.00001 arrives as "1e-05" and leaves as
    // "1e-5".
    if (value != 0.0 && (exponent < -4 || exponent >= 16))
        return fill("{}e{}", scientific.substr(0, e), exponent);
    // This overwrites the buffer that `scientific` views, so the view is stale from here on. The
    // exponent range above keeps the fixed form well within 64 characters.
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    std::string fixed(text, static_cast<std::size_t>(end - text));
    // Keeps a whole number recognisable as a float: 3 becomes "3.0".
    if (fixed.find('.') == std::string::npos) fixed += ".0";
    return fixed;
}

std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }
std::string describe_integer(std::int64_t value) { return fill("integer `{}`", value); }
std::string describe_unsigned(std::uint64_t value) { return fill("integer `{}`", value); }
std::string describe_float(double value) {
    return fill("floating point `{}`", format_float(value));
}

std::string describe_string(std::string_view text) {
    std::string out = "string \"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case 0:
            out += "\\0";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[12];
                std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

// Scalars are described with their value, containers by kind alone, so a message does not grow
// with the size of an array or object.
std::string describe_value(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return describe_bool(value.get<bool>());
    case Json::value_t::number_integer:
        return describe_integer(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return describe_unsigned(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return describe_float(value.get<double>());
    case Json::value_t::string:
        return describe_string(value.get_ref<const std::string&>());
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    default:
        return "bytes";
    }
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    return fill("invalid type: {}, expected {}", found, expected);
}
std::string invalid_value(std::string_view found, std::string_view expected) {
    return fill("invalid value: {}, expected {}", found, expected);
}
std::string invalid_length(std::size_t length, std::string_view expected) {
    return fill("invalid length {}, expected {}", length, expected);
}
std::string missing_field(std::string_view key) { return fill("missing field `{}`", key); }
std::string duplicate_field(std::string_view key) { return fill("duplicate field `{}`", key); }

} // namespace ulvo
