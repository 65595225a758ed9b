// What the view may show: only the embedded files; everything else goes to the desktop.
#pragma once

#include <webkit2/webkit2.h>

namespace ulvo::shell {

// Main thread only. The view shows only the embedded files and the page's own addresses: other
// addresses, in the main frame or any other, and every new window go to xdg-open under the
// shell-open rule, and only when a user's action started them (see shell_rules::navigation_choice).
void confine_navigation(WebKitWebView* view);

} // namespace ulvo::shell
