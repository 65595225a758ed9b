// Listing a project directory one level deep.
#include "workspace/file_tree.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include "common/files.hpp"
#include "common/utf8.hpp"
#include "workspace/directory_entries.hpp"

namespace ulvo::workspace {
namespace {

bool is_left_out(std::string_view name) {
    static constexpr std::array<std::string_view, 4> k_tool_dirs = {"venv", "target", "Library",
                                                                    "node_modules"};
    return name.starts_with('.') ||
           std::find(k_tool_dirs.begin(), k_tool_dirs.end(), name) != k_tool_dirs.end();
}

} // namespace

Result<std::vector<FileNode>> get_project_files(std::string rootPath) {
    std::string dir = std::move(rootPath);
    if (dir == "./") {
        std::error_code ec;
        const auto cwd = std::filesystem::current_path(ec);
        if (ec) return Error{os_error_text(ec.value())};
        dir = cwd.string();
    }
    struct stat st {};
    // A NUL byte would end the path early and stat another one: no such path exists.
    if (has_nul_byte(dir) || ::stat(dir.c_str(), &st) != 0)
        return Error{"경로가 존재하지 않습니다."};
    auto names = directory_entries(dir);
    if (!names) return Error{std::move(names).error()};

    const std::string prefix = dir.ends_with('/') ? dir : dir + '/';
    std::vector<FileNode> nodes;
    for (const auto& raw : *names) {
        std::string name = decode_utf8_lossy(raw);
        if (is_left_out(name)) continue;
        const std::string raw_path = prefix + raw;
        struct stat target {};
        // Follows links: a link to a directory opens like one; a dangling link is a file.
        const bool is_dir = ::stat(raw_path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        nodes.push_back(
            FileNode{std::move(name), decode_utf8_lossy(raw_path), is_dir, std::nullopt});
    }
    std::stable_sort(nodes.begin(), nodes.end(), [](const FileNode& a, const FileNode& b) {
        if (a.is_dir != b.is_dir) return a.is_dir;
        return std::string_view(a.name) < std::string_view(b.name);
    });
    return nodes;
}

} // namespace ulvo::workspace
