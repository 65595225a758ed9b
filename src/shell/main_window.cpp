// Window "main": web context, custom scheme, event hub, navigation rules, downloads, automation.
#include "shell/main_window.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "assets/app_tables.hpp"
#include "common/app_identity.hpp"
#include "shell/desktop_open.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_policy.hpp"

namespace ulvo::shell {
namespace {

constexpr const char* k_scheme = "app";
constexpr const char* k_start_page = "app://localhost/index.html";
constexpr std::string_view k_batch_marker = "/*BATCH*/";

int g_exit_status = 0;

std::string embedded_text(const assets::FileTable& table, std::string_view path) {
    const assets::EmbeddedFile* file = table.find(path);
    if (file == nullptr) return {};
    return assets::decompress(*file).value_or(std::string());
}

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void finish_not_found(WebKitURISchemeRequest* request, const std::string& path) {
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no embedded file %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// Serves the embedded files by path. No content-security policy is sent.
void on_app_scheme(WebKitURISchemeRequest* request, gpointer) {
    const char* raw = webkit_uri_scheme_request_get_path(request);
    GCharPtr decoded(g_uri_unescape_string(raw != nullptr ? raw : "/", nullptr));
    std::string path = decoded ? decoded.get() : "";
    if (path.empty() || path == "/") path = "/index.html";
    const assets::EmbeddedFile* file = assets::web_files.find(path);
    if (file == nullptr) return finish_not_found(request, path);
    auto* bytes = static_cast<unsigned char*>(g_malloc(file->size + 1));
    if (!assets::decompress_into(*file, bytes)) {
        g_free(bytes);
        return finish_not_found(request, path);
    }
    auto stream = GRef<GInputStream>::adopt(
        g_memory_input_stream_new_from_data(bytes, static_cast<gssize>(file->size), g_free));
    auto response = GRef<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(file->size)));
    const std::string mime(file->mime_type);
    webkit_uri_scheme_response_set_content_type(response.get(), mime.c_str());
    // Also as a header, so the page's own fetch of an embedded file sees the type.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mime.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::filesystem::path downloads_directory() {
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir != nullptr)
        return dir;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

void on_download_failed(WebKitDownload*, GError*, gpointer reserved) {
    std::error_code ec;
    const auto& path = *static_cast<const std::filesystem::path*>(reserved);
    if (std::filesystem::file_size(path, ec) == 0 && !ec) std::filesystem::remove(path, ec);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
    const auto directory = downloads_directory();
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
    g_signal_connect_data(download, "failed", G_CALLBACK(on_download_failed),
                          new std::filesystem::path(*target),
                          [](gpointer path, GClosure*) { delete static_cast<std::filesystem::path*>(path); },
                          GConnectFlags{});
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

const char* request_uri(WebKitNavigationAction* action) {
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

void open_outside(const char* uri) {
    if (uri == nullptr) return;
    if (auto opened = open_external(uri); !opened)
        std::fprintf(stderr, "[SHELL] %s\n", opened.error().c_str());
}

// The bridge is open to whatever the view shows, so the view shows only the embedded files:
// other main-frame addresses and every new window go to the desktop under the shell-open rule.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = request_uri(action);
    const bool own =
        uri != nullptr && (g_str_has_prefix(uri, "app:") || g_str_has_prefix(uri, "about:") ||
                           g_str_has_prefix(uri, "blob:") || g_str_has_prefix(uri, "data:"));
    if (own && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    open_outside(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    open_outside(request_uri(action));
    return nullptr;
}

void on_evaluated(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value != nullptr) g_object_unref(value);
    if (error != nullptr) std::fprintf(stderr, "[EMIT_ERROR] %s\n", error_text(error).c_str());
}

void on_painted(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (value != nullptr) g_object_unref(value);
    if (error != nullptr)
        std::fprintf(stderr, "[TRACE] first-paint failed: %s\n", error_text(error).c_str());
    else
        std::fprintf(stderr, "[TRACE] first-paint %lld\n", monotonic_ns());
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    const auto* options = static_cast<const WindowOptions*>(data);
    if (event != WEBKIT_LOAD_COMMITTED || !options->trace) return;
    static const std::string body = embedded_text(assets::shell_scripts, "/first_paint.js");
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, "ulvo-trace",
        nullptr, on_painted, nullptr);
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer view) {
    return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    const std::string name(k_product_name);
    webkit_application_info_set_name(info, name.c_str());
    webkit_application_info_set_version(info, 1, 4, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), view);
}

void set_window_icon(GtkWindow* window) {
    const assets::EmbeddedFile* logo = assets::web_files.find("/logo.png");
    if (logo == nullptr) return;
    auto bytes = assets::decompress(*logo);
    if (!bytes) return;
    auto loader = GRef<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes->data()),
                                bytes->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr);
    if (GdkPixbuf* icon = written ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr) {
        gtk_window_set_icon(window, icon);
    }
}

std::string user_dir(const char* base) {
    return (std::filesystem::path(base) / k_bundle_identifier).string();
}

} // namespace

std::shared_ptr<MainWindow> MainWindow::create(GtkWidget* menu_bar, GtkAccelGroup* accelerators,
                                               const WindowOptions& options) {
    std::shared_ptr<MainWindow> self(new MainWindow());
    self->m_options = options;
    const std::string deliver = embedded_text(assets::shell_scripts, "/deliver.js");
    const std::size_t marker = deliver.find(k_batch_marker);
    self->m_deliver_prefix = deliver.substr(0, marker);
    if (marker != std::string::npos)
        self->m_deliver_suffix = deliver.substr(marker + k_batch_marker.size());

    // Local storage and caches live in the application's own directories, apart from any browser.
    const std::string data_dir = user_dir(g_get_user_data_dir());
    const std::string cache_dir = user_dir(g_get_user_cache_dir());
    auto data = GRef<WebKitWebsiteDataManager>::adopt(
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr));
    self->m_context =
        GRef<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data.get()));
    WebKitWebContext* context = self->m_context.get();
    webkit_web_context_register_uri_scheme(context, k_scheme, on_app_scheme, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, k_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, k_scheme);
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);

    self->m_content = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    const std::string bootstrap = embedded_text(assets::shell_scripts, "/bootstrap.js");
    WebKitUserScript* script =
        webkit_user_script_new(bootstrap.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(self->m_content.get(), script);
    webkit_user_script_unref(script);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_write_console_messages_to_stdout(
        settings, options.page_console ? TRUE : FALSE);
    self->m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                "user-content-manager", self->m_content.get(),
                                                "settings", settings, "is-controlled-by-automation",
                                                options.automation ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_signal_connect(self->m_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(self->m_view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(self->m_view, "load-changed", G_CALLBACK(on_load_changed), &self->m_options);
    g_signal_connect(self->m_view, "close",
                     G_CALLBACK(+[](WebKitWebView*, gpointer) { quit_application(0); }), nullptr);
    if (options.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started),
                         self->m_view);
    }

    const std::string title(k_product_name);
    self->m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(self->m_window), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(self->m_window), 800, 600);
    gtk_window_set_role(GTK_WINDOW(self->m_window), "main");
    set_window_icon(GTK_WINDOW(self->m_window));
    gtk_window_add_accel_group(GTK_WINDOW(self->m_window), accelerators);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), menu_bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(self->m_view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(self->m_window), column);
    // Closing the only window ends the application.
    g_signal_connect(self->m_window, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                         quit_application(0);
                         return TRUE;
                     }),
                     nullptr);
    return self;
}

void MainWindow::load_start_page() { webkit_web_view_load_uri(m_view, k_start_page); }

void MainWindow::show() {
    gtk_widget_show_all(m_window);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

bool MainWindow::visible() const { return gtk_widget_get_visible(m_window) != FALSE; }

void MainWindow::hide() { gtk_widget_hide(m_window); }

void MainWindow::show_and_focus(guint32 event_time) {
    gtk_widget_show(m_window);
    gtk_window_present_with_time(GTK_WINDOW(m_window), event_time);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

void MainWindow::emit(std::string_view event, const Json& payload) {
    std::string pair =
        "[" + to_compact_text(Json(std::string(event))) + "," + to_compact_text(payload) + "]";
    bool first = false;
    {
        std::lock_guard lock(m_events_mutex);
        first = m_events.empty();
        if (!first) m_events += ',';
        m_events += pair;
    }
    if (first) run_on_main([self = shared_from_this()] { self->flush_events(); });
}

void MainWindow::flush_events() {
    std::string batch;
    {
        std::lock_guard lock(m_events_mutex);
        batch.swap(m_events);
    }
    if (batch.empty()) return;
    std::string script;
    script.reserve(m_deliver_prefix.size() + batch.size() + m_deliver_suffix.size() + 2);
    script.append(m_deliver_prefix).append("[").append(batch).append("]").append(m_deliver_suffix);
    webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, "ulvo-events", nullptr, on_evaluated, nullptr);
}

void quit_application(int status) {
    g_exit_status = status;
    gtk_main_quit();
}

int exit_status() { return g_exit_status; }

} // namespace ulvo::shell
