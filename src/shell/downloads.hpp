// Downloads the page starts: into the user's download folder, never replacing a file.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace ulvo::shell {

// Main thread only. Every download of `context` lands in `directory` (created when the first
// download arrives) under the base name of its suggested name, numbered " (1)", " (2)", ...
void route_downloads(WebKitWebContext* context, std::filesystem::path directory);

} // namespace ulvo::shell
