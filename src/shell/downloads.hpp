// Downloads the page starts: into the user's download folder, never replacing a file.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "common/json.hpp"

namespace ulvo::shell {

// The window event that tells the page how a download it started has ended.
inline constexpr std::string_view k_download_ended_event = "download-ended";

// Main thread. Told once per download when it has ended: {"url": the address the page asked
// for, "error": null when the file is saved, else why it was not}.
using DownloadReport = std::function<void(const Json& payload)>;

// Main thread only. Every download of `context` lands in `directory` (created when the first
// download arrives) under the base name of its suggested name, numbered " (1)", " (2)", ...,
// shortened to what the file system takes. `report` hears how each one ended.
void route_downloads(WebKitWebContext* context, std::filesystem::path directory,
                     DownloadReport report);

} // namespace ulvo::shell
