// Writers and value descriptions shared by every JSON reader and writer.
#include "common/json.hpp"

#include <cstdio>

#include "common/text_format.hpp"

namespace ulvo {

std::string to_compact_text(const Json& value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string to_pretty_text(const Json& value) {
    return value.dump(2, ' ', false, nlohmann::detail::error_handler_t::replace);
}

std::string format_float(double value) { return Json(value).dump(); }

std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }
std::string describe_integer(std::int64_t value) { return fill("integer `{}`", value); }
std::string describe_unsigned(std::uint64_t value) { return fill("integer `{}`", value); }
std::string describe_float(double value) { return fill("floating point `{}`", format_float(value)); }

std::string describe_string(std::string_view text) {
    std::string out = "string \"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case 0: out += "\\0"; break;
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

std::string describe_value(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return describe_bool(value.get<bool>());
    case Json::value_t::number_integer: return describe_integer(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return describe_unsigned(value.get<std::uint64_t>());
    case Json::value_t::number_float: return describe_float(value.get<double>());
    case Json::value_t::string: return describe_string(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "bytes";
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
