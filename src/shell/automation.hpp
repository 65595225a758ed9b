// WebKit's WebDriver on our own view (the --automation flag).
#pragma once

#include <webkit2/webkit2.h>

namespace ulvo::shell {

// Main thread only. Lets a WebDriver session drive `view`, the one view of `context`; the view
// must be constructed with "is-controlled-by-automation".
void allow_automation(WebKitWebContext* context, WebKitWebView* view);

} // namespace ulvo::shell
