// One shell command line, run to its end.
#pragma once

#include <string>

#include "common/result.hpp"

namespace ulvo::workspace {

// Runs `sh -c command` with empty input in the application's environment and working
// directory. Success is the untrimmed standard output; any other end answers the standard
// output, a line feed and the standard error.
Result<std::string> execute_terminal_command(std::string command);

} // namespace ulvo::workspace
