// Where a download goes: the suggested name's base name, numbered instead of replacing a file.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.hpp"

namespace ulvo::shell {

// Any thread. Where a download with this suggested name goes in `directory`: the suggested
// name's last path component (never a path), "download" when nothing usable is left, and
// " (1)", " (2)", ... before the extension while a file of that name exists.
std::filesystem::path download_target(const std::filesystem::path& directory,
                                      std::string_view suggested);

// Any thread. Like download_target, but the name is taken at once by creating an empty file
// there, so downloads deciding at the same time never choose the same name. The error is the
// system's text.
Result<std::filesystem::path> reserve_download_target(const std::filesystem::path& directory,
                                                      std::string_view suggested);

} // namespace ulvo::shell
