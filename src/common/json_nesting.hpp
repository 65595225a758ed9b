// The one bound on how deeply a call's JSON input may nest, checked at every entry point.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/json.hpp"
#include "common/result.hpp"

namespace ulvo {

// Arrays and objects in a call's arguments nest at most this many levels, as in the strict
// reader: deeper input would exhaust the stack of the recursive steps that copy, write and
// destroy values.
inline constexpr std::size_t k_max_json_nesting = 127;

// The refusal, the same wherever the input comes in.
std::string nesting_refusal_text();

// Any thread. Checks JSON text before anything is parsed: `enclosing` levels of an envelope
// around the arguments (a batch line, a page message) come on top of the bound. The scan
// follows brackets outside strings only and judges nothing else: malformed text is left to
// the parser.
Result<void> check_json_nesting(std::string_view text, std::size_t enclosing = 0);

// Any thread. The same bound for a value built elsewhere, checked without recursion.
Result<void> check_value_nesting(const Json& value);

} // namespace ulvo
