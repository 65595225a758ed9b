// One level of a project's file tree, for a tree view.
#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"
#include "workspace/records.hpp"

namespace ulvo::workspace {

// The entries directly inside `rootPath` ("./" meaning the absolute working directory), without
// hidden entries and tool or dependency directories; directories first, each group in byte
// order of the names. Nodes never carry children: a deeper level is another call.
Result<std::vector<FileNode>> get_project_files(std::string rootPath);

} // namespace ulvo::workspace
