// Writing values into Python program text.
#include "runner/inline_program.hpp"

#include <algorithm>
#include <cstdio>

#include "common/utf8.hpp"

namespace ulvo::runner {
namespace {

// Builds Python source by placing fixed lines around arguments already turned into literals. Both
// program builders hand their arguments to argument_list, which writes each through argument_text;
// texts and JSON values end up in python_string_literal. That writer walks the bytes and picks,
// step by step, a plain copy, an escape or a decoded code point. Only arguments are escaped:
// module, object, function and alias names are inserted as given, so they must already be valid
// Python names.
void append_hex(std::string& out, const char* prefix, unsigned long value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*lx", digits, value);
    out.append(prefix).append(buffer);
}

// Length of the UTF-8 sequence the lead byte announces, or 0 for a byte that cannot lead.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF, so both
    // ranges fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Expects a sequence already checked as valid and two to four bytes long. For example E2 82 AC
// gives 0x2000 | 0x80 | 0x2C = 0x20AC.
char32_t code_point(std::string_view sequence) {
    const auto b = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(sequence[k]));
    };
    switch (sequence.size()) {
    case 2:
        return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3:
        return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default:
        return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

std::string argument_text(const ProgramArgument& argument, char quote) {
    if (const auto* text = std::get_if<std::string>(&argument))
        return python_string_literal(*text, quote);
    if (const auto* number = std::get_if<std::int64_t>(&argument)) return std::to_string(*number);
    // The compact JSON text is itself quoted as a string, so Python parses it with json.loads and
    // JSON words such as true and null need no translation into Python source.
    return "json.loads(" +
           python_string_literal(to_compact_text(std::get<JsonArgument>(argument).value), quote) +
           ")";
}

std::string argument_list(const std::vector<ProgramArgument>& arguments, char quote) {
    std::string out;
    for (const auto& argument : arguments) {
        // An argument's text is never empty, as even an empty string yields two quotes, so a
        // non-empty list means an argument came before.
        if (!out.empty()) out += ", ";
        out += argument_text(argument, quote);
    }
    return out;
}

bool has_json(const std::vector<ProgramArgument>& arguments) {
    return std::ranges::any_of(arguments, [](const ProgramArgument& argument) {
        return std::holds_alternative<JsonArgument>(argument);
    });
}

} // namespace

std::string python_string_literal(std::string_view text, char quote) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back(quote);
    std::size_t i = 0;
    while (i < text.size()) {
        // The unsigned cast keeps bytes from 0x80 up out of the ASCII branch where char is signed.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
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
            default:
                // Only the quote in use is escaped; the other kind is copied as an ordinary
                // character.
                if (byte == static_cast<unsigned char>(quote)) {
                    out.push_back('\\');
                    out.push_back(quote);
                } else if (byte < 0x20 || byte == 0x7F) {
                    // The width is fixed at two digits because Python's \x takes exactly two, so a
                    // hex digit following in the text stays separate.
                    append_hex(out, "\\x", byte, 2);
                } else {
                    out.push_back(static_cast<char>(byte));
                }
            }
            ++i;
            continue;
        }
        const std::size_t length = sequence_length(byte);
        if (length == 0 || i + length > text.size() || !is_valid_utf8(text.substr(i, length))) {
            append_hex(out, "\\udc", byte, 2);
            ++i;
            continue;
        }
        const char32_t c = code_point(text.substr(i, length));
        if (c < 0x10000)
            append_hex(out, "\\u", c, 4);
        else
            append_hex(out, "\\U", c, 8);
        i += length;
    }
    out.push_back(quote);
    return out;
}

std::string entry_function_program(std::string_view function, std::string_view alias,
                                   const std::vector<ProgramArgument>& arguments,
                                   bool prints_json) {
    // A JSON argument calls json.loads inside the program, so the import is needed even when the
    // result is printed plainly.
    const bool json = prints_json || has_json(arguments);
    std::string program = "\nimport sys\n";
    if (json) program += "import json\n";
    program += "sys.path.insert(0, '.')\n";
    program.append("from src.cli.main import ")
        .append(function)
        .append(" as ")
        .append(alias)
        .append("\n");
    program.append("result = ")
        .append(alias)
        .append("(")
        .append(argument_list(arguments, '\''))
        .append(")\n");
    program += prints_json ? "print(json.dumps(result))\n" : "print(result)\n";
    return program;
}

std::string core_module_program(std::string_view module, std::string_view object,
                                std::string_view function,
                                const std::vector<ProgramArgument>& arguments) {
    std::string program = "\nimport json\nimport sys\nimport os\nsys.path.insert(0, os.getcwd())\n";
    program.append("from ").append(module).append(" import ").append(object).append("\n");
    program.append("result = ").append(object).append(".").append(function).append("(");
    program.append(argument_list(arguments, '"')).append(")\n");
    program += "print(json.dumps(result))\n";
    return program;
}

} // namespace ulvo::runner
