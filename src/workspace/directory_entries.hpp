// The raw entry names of one directory, in the order the operating system gives them.
#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"

namespace ulvo::workspace {

// Names as bytes (not necessarily UTF-8), without "." and "..". An entry that cannot be read
// ends the listing there; failing to open the directory answers the file error's text.
Result<std::vector<std::string>> directory_entries(const std::string& dir);

} // namespace ulvo::workspace
