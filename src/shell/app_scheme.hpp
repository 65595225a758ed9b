// The "app" scheme: the embedded interface files served to the web view by path.
#pragma once

#include <webkit2/webkit2.h>

namespace ulvo::shell {

inline constexpr const char* k_start_page = "app://localhost/index.html";

// Main thread only, before the first load. Registers the scheme as secure and CORS-enabled; no
// content-security policy is sent.
void register_app_scheme(WebKitWebContext* context);

} // namespace ulvo::shell
