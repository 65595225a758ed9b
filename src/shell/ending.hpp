// Ending the application. Every way of ending (the menu's and the tray's quit, Ctrl+Q, closing the
// window, SIGTERM, SIGINT, SIGHUP) goes through quit_application: the page is asked to store what
// it still holds and given a bounded moment to answer, then the process ends.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>

namespace ulvo::shell {

// How long a page that does not answer holds the ending up.
inline constexpr std::chrono::milliseconds k_page_store_deadline{1500};

// Main thread only, once, when the window exists: the window and the page to end with, and
// SIGTERM, SIGINT and SIGHUP handled from the main loop as a quit.
void prepare_ending(GtkWidget* window, WebKitWebView* view);

// Main thread only. Hides the window, asks the page to store what waits, and ends the process
// with `status` (end_process) once the page has answered or the deadline has passed; meanwhile
// the main context keeps running. Returns only to a second request made while the first one
// waits, which changes nothing.
void quit_application(int status);

// Ends the process as quit_application decided (by the signal that asked
// for it, re-raised, or with its status). Destructors are not run: workers may still be inside
// handlers.
[[noreturn]] void end_process();

} // namespace ulvo::shell
