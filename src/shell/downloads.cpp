// Download destinations: a name reserved in the download folder, given back when the download
// fails.
#include "shell/downloads.hpp"

#include <system_error>

#include "shell/download_names.hpp"
#include "shell/glib_handles.hpp"

namespace ulvo::shell {
namespace {

void on_download_failed(WebKitDownload*, GError*, gpointer reserved) {
    std::error_code ec;
    const auto& path = *static_cast<const std::filesystem::path*>(reserved);
    if (std::filesystem::file_size(path, ec) == 0 && !ec) std::filesystem::remove(path, ec);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
    const auto& directory = *static_cast<const std::filesystem::path*>(data);
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    const auto target = reserve_download_target(directory, suggested != nullptr ? suggested : "");
    if (!target) {
        webkit_download_cancel(download);
        return TRUE;
    }
    GCharPtr uri(g_filename_to_uri(target->c_str(), nullptr, nullptr));
    if (!uri) {
        std::filesystem::remove(*target, ec);
        webkit_download_cancel(download);
        return TRUE;
    }
    // The empty file reserving the name is ours to replace; a download that fails gives it back.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
    g_signal_connect_data(
        download, "failed", G_CALLBACK(on_download_failed), new std::filesystem::path(*target),
        [](gpointer path, GClosure*) { delete static_cast<std::filesystem::path*>(path); },
        GConnectFlags{});
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer directory) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), directory);
}

} // namespace

void route_downloads(WebKitWebContext* context, std::filesystem::path directory) {
    // Held as long as the context, which lives until the process ends.
    g_signal_connect_data(
        context, "download-started", G_CALLBACK(on_download_started),
        new std::filesystem::path(std::move(directory)),
        [](gpointer path, GClosure*) { delete static_cast<std::filesystem::path*>(path); },
        GConnectFlags{});
}

} // namespace ulvo::shell
