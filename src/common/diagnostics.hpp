// Diagnostics: tagged lines on the application's standard error; there is no log file.
#pragma once

#include <string_view>

namespace ulvo {

// Any thread. Writes `line` and a line feed in one piece, so lines of concurrent runs never
// interleave.
void write_diagnostic(std::string_view line);

// Any thread. Writes several whole lines, each already ending in a line feed, in one piece:
// one system call for a burst of lines instead of one per line.
void write_diagnostic_lines(std::string_view lines);

} // namespace ulvo
