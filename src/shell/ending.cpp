// The one ending path: a hidden window, the page's last store, then the end of the process.
#include "shell/ending.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "shell/glib_handles.hpp"
#include "shell/shell_scripts.hpp"

namespace ulvo::shell {
namespace {

struct Ending {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool asked = false; // quit_application has run
    int status = 0;
    int signal = 0; // the signal that asked for the end, 0 for none
};

Ending g_ending;

// What the wait for the page's answer has seen; the process ends before either can come later.
struct PageWait {
    bool answered = false;
    bool late = false;
};

PageWait g_wait;

void on_page_stored(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    const auto value = GRef<JSCValue>::adopt(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
    // A page that failed to store (or has none loaded) holds nothing more to wait for.
    if (error != nullptr)
        std::fprintf(stderr, "[QUIT] the page did not store: %s\n", error_text(error).c_str());
    g_wait.answered = true;
}

gboolean on_deadline(gpointer) {
    std::fprintf(stderr, "[QUIT] the page did not answer within %lld ms\n",
                 static_cast<long long>(k_page_store_deadline.count()));
    g_wait.late = true;
    return G_SOURCE_REMOVE;
}

gboolean on_signal(gpointer data) {
    const int number = GPOINTER_TO_INT(data);
    if (!g_ending.asked) g_ending.signal = number;
    quit_application(128 + number);
    return G_SOURCE_CONTINUE;
}

} // namespace

void prepare_ending(GtkWidget* window, WebKitWebView* view) {
    g_ending.window = window;
    g_ending.view = view;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(number, on_signal, GINT_TO_POINTER(number));
}

void quit_application(int status) {
    if (g_ending.asked) return;
    g_ending.asked = true;
    g_ending.status = status;
    if (g_ending.view != nullptr) {
        // The user sees the application end at once; the page keeps running while hidden.
        if (g_ending.window != nullptr) gtk_widget_hide(g_ending.window);
        static const std::string script = shell_script("/before_quit.js");
        g_timeout_add(static_cast<guint>(k_page_store_deadline.count()), on_deadline, nullptr);
        webkit_web_view_evaluate_javascript(g_ending.view, script.data(),
                                            static_cast<gssize>(script.size()), nullptr,
                                            "ulvo-before-quit", nullptr, on_page_stored, nullptr);
        // Waited for here rather than from the main loop: the caller (WebDriver closing the view
        // among them) sees the process end before its request returns, as without the wait.
        while (!g_wait.answered && !g_wait.late)
            g_main_context_iteration(nullptr, TRUE);
    }
    end_process();
}

void end_process() {
    std::fflush(nullptr);
    if (g_ending.signal != 0) {
        // Whoever sent the signal sees the process ended by it, as without a handler.
        std::signal(g_ending.signal, SIG_DFL);
        std::raise(g_ending.signal);
    }
    std::_Exit(g_ending.status);
}

} // namespace ulvo::shell
