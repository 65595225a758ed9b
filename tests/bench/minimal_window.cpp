// The floor the desktop shell is measured against: a bare GTK window with one web view showing a
// tiny page from a custom scheme, nothing else. It prints the same first-paint line as
// ULVO_TRACE=1 does for the application, so tests/gui/bench_shell.py times both alike.
//
//   bench_minimal_window [--no-acceleration]   --no-acceleration: WebKit renders without
//                                                accelerated compositing (its fastest start)
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr char k_page[] = "<!doctype html><html><head><meta charset=\"utf-8\"><title>floor</title>"
                          "</head><body><p>floor</p></body></html>";

// Settles two animation frames after DOMContentLoaded, as the application's trace does.
constexpr char k_first_paint[] =
    "if (document.readyState === 'loading') {"
    "  await new Promise((r) => document.addEventListener('DOMContentLoaded', r, {once: true}));"
    "}"
    "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));";

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void on_scheme(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(k_page, sizeof k_page - 1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, sizeof k_page - 1, "text/html");
    g_object_unref(stream);
}

void on_painted(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (value != nullptr) g_object_unref(value);
    if (error != nullptr) {
        std::fprintf(stderr, "[TRACE] first-paint failed: %s\n", error->message);
        g_error_free(error);
        return;
    }
    std::fprintf(stderr, "[TRACE] first-paint %lld\n", monotonic_ns());
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    webkit_web_view_call_async_javascript_function(view, k_first_paint, -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_painted, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const bool no_acceleration = argc > 1 && std::strcmp(argv[1], "--no-acceleration") == 0;
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "app", on_scheme, nullptr, nullptr);
    WebKitSettings* settings = webkit_settings_new();
    if (no_acceleration) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    GtkWidget* view = webkit_web_view_new_with_settings(settings);
    g_object_unref(settings);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://localhost/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
