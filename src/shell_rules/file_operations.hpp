// The page's file access (fs.* operations): every path is confined to the file scope first.
// Blocking: the table runs them on a worker.
#pragma once

#include <optional>
#include <string>

#include "common/json.hpp"
#include "common/result.hpp"
#include "shell_rules/page_host.hpp"

namespace ulvo::shell_rules::files {

// Any thread, each of them.
Result<bool> exists(PageHost& host, const std::string& path);
// The bytes as a list of numbers 0..255.
Result<Json> read_file(PageHost& host, const std::string& path);
Result<std::string> read_text_file(PageHost& host, const std::string& path);
// `contents`: a text (written as UTF-8) or a list of byte values, written in place as a plain
// write does: the file keeps its inode, mode and hard links, and what a plain write refuses (a
// read-only file, a pipe) stays refused.
Result<void> write_file(PageHost& host, const std::string& path, const Json& contents);
// [{name, path, isDir[, children]}], sorted by name; links are listed, never descended into.
Result<Json> read_dir(PageHost& host, const std::string& path, std::optional<bool> recursive);
Result<void> create_dir(PageHost& host, const std::string& path, std::optional<bool> recursive);
Result<void> remove_dir(PageHost& host, const std::string& path, std::optional<bool> recursive);
Result<void> remove_file(PageHost& host, const std::string& path);
Result<void> copy_file(PageHost& host, const std::string& path, const std::string& destination);
Result<void> rename(PageHost& host, const std::string& path, const std::string& new_path);

} // namespace ulvo::shell_rules::files
