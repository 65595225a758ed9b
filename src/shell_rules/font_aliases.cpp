// The application's font configuration as text.
#include "shell_rules/font_aliases.hpp"

#include "common/text_format.hpp"

namespace ulvo::shell_rules {
namespace {

// A family name or a path inside an element's text.
std::string xml_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string font_alias_config(std::string_view included_config, std::string_view family,
                              std::span<const std::string_view> names) {
    const std::string family_text = xml_text(family);
    std::string aliases;
    // "same": the named font is this one, not a fallback for it, so WebKit takes it for the name.
    for (const std::string_view name : names) {
        aliases += fill("  <alias binding=\"same\"><family>{}</family>"
                        "<prefer><family>{}</family></prefer></alias>\n",
                        xml_text(name), family_text);
    }
    // After the desktop's rules: the family then stands first for each name whatever they add.
    return fill("<?xml version=\"1.0\"?>\n"
                "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                "<fontconfig>\n"
                "  <include ignore_missing=\"yes\">{}</include>\n"
                "{}"
                "</fontconfig>\n",
                xml_text(included_config), aliases);
}

} // namespace ulvo::shell_rules
