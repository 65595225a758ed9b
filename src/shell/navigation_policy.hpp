// What the view may show: only the embedded files; everything else goes to the desktop.
#pragma once

#include <webkit2/webkit2.h>

namespace ulvo::shell {

// Main thread only. The bridge is open to whatever the view shows, so the view shows only the
// embedded files: other main-frame addresses and every new window go to xdg-open under the
// shell-open rule.
void confine_navigation(WebKitWebView* view);

} // namespace ulvo::shell
