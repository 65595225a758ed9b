// The page's alert and confirm shown as this application's own dialogs.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace ulvo::shell {

// Main thread only, once per view. alert and confirm become modal message dialogs of `parent`
// titled with the product's name; the page waits for their answer as it waits for a browser's.
// Other script dialogs (prompt, leaving the page) stay WebKit's.
void own_script_dialogs(WebKitWebView* view, GtkWindow* parent);

} // namespace ulvo::shell
