// Reading, listing and writing the user's own files, at paths taken as given.
#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"

namespace ulvo::workspace {

// The whole file as UTF-8 text; other bytes are an error, not replaced.
Result<std::string> read_file(const std::string& path);

// Bare entry names in the operating system's order, hidden ones included; a name that is not
// UTF-8 is left out.
Result<std::vector<std::string>> list_files(const std::string& dir);

// Both create the missing parent directories and replace the file's whole content; they
// differ only in the text they answer.
Result<std::string> create_file(const std::string& path, const std::string& content);
Result<std::string> save_file_to_location(const std::string& path, const std::string& content);

} // namespace ulvo::workspace
