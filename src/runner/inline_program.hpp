// Inline Python programs run with "-c": the exact string literal writer and the two program
// shapes (entry-function programs and core-module programs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json.hpp"

namespace ulvo::runner {

// A complete Python string literal, in `quote` ('\'' or '"'), that denotes exactly `text`.
// The literal is plain ASCII: backslashes, the quote and every control character are escaped
// and every other character past ASCII is written as \u or \U, so neither the program's own
// quoting nor the child's locale can change the value. Bytes that are not UTF-8 become
// \udcXX, the form Python gives undecodable bytes, which os.fsencode turns back into them.
std::string python_string_literal(std::string_view text, char quote);

// A value written into a program: a text, an integer in decimal, or a JSON value passed as
// the literal of its compact text through json.loads.
struct JsonArgument {
    Json value;
};
using ProgramArgument = std::variant<std::string, std::int64_t, JsonArgument>;

// Imports `function` of the entry script src.cli.main under `alias` (the application's
// working directory first on the module path), calls it with the arguments as single-quoted
// literals and prints the result, as JSON text when `prints_json`.
std::string entry_function_program(std::string_view function, std::string_view alias,
                                   const std::vector<ProgramArgument>& arguments, bool prints_json);

// Imports `object` of the core module `module` (the child's working directory first on the
// module path), calls its `function` with the arguments as double-quoted literals and prints
// the return value as JSON text.
std::string core_module_program(std::string_view module, std::string_view object,
                                std::string_view function,
                                const std::vector<ProgramArgument>& arguments);

} // namespace ulvo::runner
