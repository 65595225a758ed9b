// Where a download goes: the suggested name's base name, numbered instead of replacing a file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace ulvo::shell_rules {

// The longest file name, in bytes, where the file system does not say.
inline constexpr std::size_t k_longest_download_name = 255;

// `stem`, `number` and `extension` joined, the stem cut at a whole UTF-8 character so that the
// name takes at most `longest` bytes; an extension too long to leave room for the stem is cut
// as part of it.
std::string fitted_download_name(std::string_view stem, std::string_view number,
                                 std::string_view extension, std::size_t longest);

// Paths that count as taken although the folder may not show them for a moment.
using HeldNames = std::set<std::filesystem::path>;

// Any thread. Where a download with this suggested name goes in `directory`: the suggested
// name's last path component (never a path), "download" when nothing usable is left, and
// " (1)", " (2)", ... before the extension while a file of that name exists or the name is
// held. A name longer than the folder's file system takes is shortened in its stem, its
// extension kept.
std::filesystem::path download_target(const std::filesystem::path& directory,
                                      std::string_view suggested, const HeldNames& held = {});

// Any thread. Like download_target, but the name is taken at once by creating an empty file
// there, so downloads deciding at the same time never choose the same name. The error is the
// system's text.
Result<std::filesystem::path> reserve_download_target(const std::filesystem::path& directory,
                                                      std::string_view suggested,
                                                      const HeldNames& held = {});

} // namespace ulvo::shell_rules
