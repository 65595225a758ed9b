// The four places the runner starts children from, kept apart: the build-time platform root,
// the platform root under HOME, the working parent directory and the launcher script.
#pragma once

#include <filesystem>
#include <string>

#include "common/result.hpp"

namespace ulvo::runner {

// The application's own source directory inside the platform tree, fixed at build time.
std::filesystem::path app_source_dir();

// The parent of `source_dir`; "프로젝트 루트 찾기 실패" when it has none.
Result<std::filesystem::path> platform_root_of(const std::filesystem::path& source_dir);
// The build-time platform root, whose src/cli/main.py the engine runs start.
Result<std::filesystem::path> build_time_platform_root();
// The entry script of the engine runs inside `root`.
std::filesystem::path entry_script(const std::filesystem::path& root);

// HOME followed by "/Documents/ULVO/Vexil/ulvo-platform"; the empty text stands in for a HOME
// that is unset or not UTF-8. Never created.
std::string platform_root();

// The parent of the current directory, or "." when that cannot be found or is the root.
std::filesystem::path working_parent_dir();

// The first of ../ulvo.sh, ./ulvo.sh, ../../ulvo.sh that has an entry of any kind (a dangling
// link counts as missing), made canonical.
Result<std::filesystem::path> find_launcher();

} // namespace ulvo::runner
