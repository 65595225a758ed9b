// The desktop's own sans-serif font for the names the page's style sheet gives other platforms'
// interface fonts (see shell_rules/font_aliases.hpp), handed to the web view's processes in a
// font configuration of the application's own.
#pragma once

#include <filesystem>
#include <optional>

namespace ulvo::shell {

// Main thread only, before any other thread starts. A configuration of ours inherited through
// the environment (this process started by one of our own children) is dropped, so that the
// desktop's own is the one ours includes.
void forget_inherited_font_config(const std::filesystem::path& cache_dir);

// Any thread. Writes the application's font configuration into `cache_dir` when it changed (the
// first start, another desktop font) and yields its path. Nothing when this desktop has a font
// of every name, or when the file cannot be written (a full disk): the page's stack then goes on
// to the next font the desktop has, and its first screen comes later.
std::optional<std::filesystem::path> write_font_config(const std::filesystem::path& cache_dir);

// Main thread only, before the web view is made: its processes read the configuration's name
// from the environment when they start.
void use_font_config(const std::filesystem::path& config);

} // namespace ulvo::shell
