// Runs of the launcher script ulvo.sh under sh: the stream run and the patch run.
#pragma once

#include <string>
#include <vector>

#include "common/ports.hpp"
#include "common/result.hpp"

namespace ulvo::runner {

// Any thread but the main thread: each blocks until the script has ended.

// The script's whole output, unchanged, whatever its exit status.
Result<std::string> execute_claude_stream(const AppHandle& app, std::string query,
                                          std::string model);

// The lines the script printed; a failing script answers both of its outputs as the error.
Result<std::vector<std::string>> apply_patch(std::string response_text);

} // namespace ulvo::runner
