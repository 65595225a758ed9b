// Window "main": the web context and view put together, the window around them, the start trace.
#include "shell/main_window.hpp"

#include <cstdio>
#include <ctime>

#include "common/app_identity.hpp"
#include "shell/app_scheme.hpp"
#include "shell/automation.hpp"
#include "shell/downloads.hpp"
#include "shell/ending.hpp"
#include "shell/navigation_policy.hpp"
#include "shell/rendering.hpp"
#include "shell/script_dialogs.hpp"
#include "shell/shell_scripts.hpp"
#include "shell_rules/page_key.hpp"

namespace ulvo::shell {
namespace {

constexpr int k_page_width = 800;
constexpr int k_page_height = 600;

// Counts from a fixed point that changes to the wall clock do not move, so two readings can be
// subtracted: 2 s and 5 ns give 2000000005.
long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void on_painted(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    // The value itself is not used; adopting it releases the reference that the finish call hands
    // over. On failure it is null and `error` is set.
    const auto value = GRef<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
        WEBKIT_WEB_VIEW(view), result, &error));
    if (error != nullptr)
        std::fprintf(stderr, "[TRACE] first-paint failed: %s\n", error_text(error).c_str());
    else
        std::fprintf(stderr, "[TRACE] first-paint %lld\n", monotonic_ns());
}

// ULVO_TRACE only: one line when the page has painted its first frame.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // The signal comes several times per load. From "committed" on, the view holds the new
    // document, so the script runs there and not in the page being left. A later load reports
    // again.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    static const std::string body = shell_script("/first_paint.js");
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, "ulvo-trace",
        nullptr, on_painted, nullptr);
}

// The scheme and the download routing are attached before the context is handed out, so no view
// can exist on it without them. The two directory strings are named locals because their c_str()
// pointers must last through the constructor call.
GRef<WebKitWebContext> make_context(const ViewPlaces& places, DownloadReport downloads) {
    // Local storage and caches live in the application's own directories, apart from any browser.
    const std::string data_dir = places.data_dir.string();
    const std::string cache_dir = places.cache_dir.string();
    auto data = GRef<WebKitWebsiteDataManager>::adopt(
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr));
    auto context =
        GRef<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data.get()));
    register_app_scheme(context.get());
    route_downloads(context.get(), places.download_dir, std::move(downloads));
    return context;
}

GRef<WebKitUserContentManager> make_content_manager(std::string_view page_key) {
    auto content = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    const std::string bootstrap =
        shell_rules::with_page_key(shell_script("/bootstrap.js"), page_key);
    // The main frame of the application's own scheme only: the script holds the page key.
    const gchar* const own_pages[] = {"app://*/*", nullptr};
    // Injected at document start, so the bootstrap has run before the page's own scripts look for
    // what it sets up. The pattern list ends with a null pointer, as WebKit expects.
    const Unique<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(bootstrap.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_pages, nullptr));
    // The manager takes its own reference to the script; ours is dropped when `script` goes out of
    // scope.
    webkit_user_content_manager_add_script(content.get(), script.get());
    return content;
}

// The page's area is the window's 800x600; the menu bar above it adds its own height.
void size_for_page(GtkWindow* window, GtkWidget* menu_bar) {
    gtk_widget_show_all(menu_bar); // hidden items would not count in its height
    int menu_height = 0;
    gtk_widget_get_preferred_height(menu_bar, nullptr, &menu_height);
    // A menu bar 27 pixels high gives a window of 800x627, which leaves the page its 600.
    gtk_window_set_default_size(window, k_page_width, k_page_height + menu_height);
}

} // namespace

std::shared_ptr<MainWindow> MainWindow::create(GtkWidget* menu_bar, GtkAccelGroup* accelerators,
                                               const WindowOptions& options,
                                               const ViewPlaces& places) {
    // The constructor is private, which std::make_shared could not reach.
    std::shared_ptr<MainWindow> self(new MainWindow());
    self->m_options = options;
    // The window owns the context, so a strong pointer in a callback kept with the context would
    // tie the two into a cycle. With the weak one, a download that ends after the window is gone
    // is not reported.
    self->m_context =
        make_context(places, [window = std::weak_ptr<MainWindow>(self)](const Json& payload) {
            if (auto alive = window.lock()) alive->emit(k_download_ended_event, payload);
        });
    // Made before the content manager, which writes it into the bootstrap script. page_key() later
    // returns this same string, so the two agree.
    self->m_page_key = shell_rules::new_page_key();
    self->m_content = make_content_manager(self->m_page_key);

    const auto settings = GRef<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_javascript_can_access_clipboard(settings.get(), TRUE);
    webkit_settings_set_enable_write_console_messages_to_stdout(
        settings.get(), options.page_console ? TRUE : FALSE);
    follow_screen_compositing(settings.get(), gdk_screen_get_default());
    // The context, the content manager and the automation flag can be given only while the view is
    // constructed, so all three must be ready by now. The new view has a floating reference, which
    // the box takes over when the view is packed.
    self->m_view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self->m_context.get(),
                     "user-content-manager", self->m_content.get(), "settings", settings.get(),
                     "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
    // Needs the finished view. emit() uses m_events without a null check, so the hub has to exist
    // before the window is handed out.
    self->m_events = EventHub::create(self->m_view);
    confine_navigation(self->m_view);
    if (options.trace)
        g_signal_connect(self->m_view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(self->m_view, "close",
                     G_CALLBACK(+[](WebKitWebView*, gpointer) { quit_application(0); }), nullptr);
    if (options.automation) allow_automation(self->m_context.get(), self->m_view);

    const std::string title(k_product_name);
    self->m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(self->m_window), title.c_str());
    gtk_window_set_role(GTK_WINDOW(self->m_window), "main");
    gtk_window_add_accel_group(GTK_WINDOW(self->m_window), accelerators);
    paint_page_background(self->m_window, menu_bar, self->m_view);
    paint_page_drop_down_lists(gdk_screen_get_default());
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), menu_bar, FALSE, FALSE, 0);
    // Expand and fill give the page all the height the menu bar leaves, also when the window is
    // resized.
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(self->m_view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(self->m_window), column);
    size_for_page(GTK_WINDOW(self->m_window), menu_bar);
    // Under WebDriver the driver answers the page's dialogs itself, and it sees only WebKit's.
    if (!options.automation) own_script_dialogs(self->m_view, GTK_WINDOW(self->m_window));
    // Closing the only window ends the application.
    g_signal_connect(self->m_window, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                         quit_application(0);
                         // TRUE keeps GTK from destroying the window. This matters when a second
                         // close arrives while the first quit still waits for the page:
                         // quit_application then returns, and the view must live on.
                         return TRUE;
                     }),
                     nullptr);
    // Until this call, a quit finds no view and ends the process without asking the page to store
    // anything.
    prepare_ending(self->m_window, self->m_view);
    return self;
}

void MainWindow::load_start_page() { webkit_web_view_load_uri(m_view, k_start_page); }

void MainWindow::show() {
    gtk_widget_show_all(m_window);
    // Otherwise the keyboard focus could start outside the page.
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

void MainWindow::set_icon(GdkPixbuf* icon) { gtk_window_set_icon(GTK_WINDOW(m_window), icon); }

// A minimized window is still visible to GTK, hence the second test. Without a GdkWindow there is
// no state to read, and the visible flag alone decides.
bool MainWindow::shown() const {
    if (!gtk_widget_get_visible(m_window)) return false;
    GdkWindow* surface = gtk_widget_get_window(m_window);
    return surface == nullptr || (gdk_window_get_state(surface) & GDK_WINDOW_STATE_ICONIFIED) == 0;
}

void MainWindow::hide() { gtk_widget_hide(m_window); }

// Handles a window that is hidden, minimized or merely behind others; the steps that do not apply
// change nothing.
void MainWindow::show_and_focus(guint32 event_time, const std::string& activation_token) {
    // Set before the window is presented, so that the token is in place when the focus is asked
    // for.
    if (!activation_token.empty())
        gtk_window_set_startup_id(GTK_WINDOW(m_window), activation_token.c_str());
    gtk_window_deiconify(GTK_WINDOW(m_window));
    gtk_widget_show(m_window);
    // The window manager can compare this time with the user's latest activity and refuse the
    // focus to a request that looks old.
    gtk_window_present_with_time(GTK_WINDOW(m_window), event_time);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

void MainWindow::emit(std::string_view event, const Json& payload) {
    // Needs no thread check: the hub locks its queue, and m_events is not reassigned after
    // create().
    m_events->emit(event, payload);
}

} // namespace ulvo::shell
