// Download destinations: a name reserved in the download folder, given back when the download
// fails; and how each download ended, told to the page.
#include "shell/downloads.hpp"

#include <optional>
#include <string>
#include <system_error>

#include "shell/glib_handles.hpp"
#include "shell_rules/download_names.hpp"

namespace ulvo::shell {
namespace {

struct Routing {
    std::filesystem::path directory;
    DownloadReport report;
    // The names of the downloads still running. WebKit replaces the empty file that reserves a
    // name by removing it and creating it again, so for that moment only this shows the name
    // taken; without it a download deciding then would be given the same file. Remove once
    // WebKit (WebKitGTK 2.50 here) writes into the file it is given instead of re-creating it.
    shell_rules::HeldNames running;
};

// One download, from its start to its end; owned by the download object.
struct DownloadState {
    Routing* routing;
    std::string uri; // what the page asked for (its object URL)
    std::optional<std::filesystem::path> reserved;
    std::optional<std::string> failure; // set by the first failure; ours when we cancelled
};

void on_failed(WebKitDownload*, GError* error, gpointer data) {
    auto* state = static_cast<DownloadState*>(data);
    // The signal's error stays WebKit's: read, not taken.
    if (!state->failure)
        state->failure =
            error != nullptr && error->message != nullptr ? error->message : "download failed";
    if (!state->reserved) return;
    std::error_code ec;
    if (std::filesystem::file_size(*state->reserved, ec) == 0 && !ec)
        std::filesystem::remove(*state->reserved, ec);
}

// Comes once, after "failed" when the download failed.
void on_finished(WebKitDownload*, gpointer data) {
    auto* state = static_cast<DownloadState*>(data);
    if (state->reserved) state->routing->running.erase(*state->reserved);
    Json payload = {{"url", state->uri}, {"error", nullptr}};
    if (state->failure) payload["error"] = *state->failure;
    state->routing->report(payload);
}

void refuse(WebKitDownload* download, DownloadState& state, std::string reason) {
    state.failure = std::move(reason);
    webkit_download_cancel(download);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
    auto* state = static_cast<DownloadState*>(data);
    const auto& directory = state->routing->directory;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    auto target = shell_rules::reserve_download_target(
        directory, suggested != nullptr ? suggested : "", state->routing->running);
    if (!target) {
        refuse(download, *state, std::move(target).error());
        return TRUE;
    }
    GError* error = nullptr;
    GCharPtr uri(g_filename_to_uri(target->c_str(), nullptr, &error));
    if (!uri) {
        std::filesystem::remove(*target, ec);
        refuse(download, *state, error_text(error));
        return TRUE;
    }
    // The empty file reserving the name is ours to replace; a download that fails gives it back.
    state->reserved = *target;
    state->routing->running.insert(*target);
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto* state = new DownloadState{static_cast<Routing*>(data), {}, {}, {}};
    if (WebKitURIRequest* request = webkit_download_get_request(download)) {
        if (const char* uri = webkit_uri_request_get_uri(request)) state->uri = uri;
    }
    // Freed with the download, after its signal handlers are gone.
    g_object_set_data_full(G_OBJECT(download), "ulvo-download", state,
                           [](gpointer p) { delete static_cast<DownloadState*>(p); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), state);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), state);
}

} // namespace

void route_downloads(WebKitWebContext* context, std::filesystem::path directory,
                     DownloadReport report) {
    // Held as long as the context, which lives until the process ends.
    g_signal_connect_data(
        context, "download-started", G_CALLBACK(on_download_started),
        new Routing{std::move(directory), std::move(report), {}},
        [](gpointer routing, GClosure*) { delete static_cast<Routing*>(routing); },
        GConnectFlags{});
}

} // namespace ulvo::shell
