// Automation sessions: named like the application, always handed the main view.
#include "shell/automation.hpp"

#include <string>

#include "common/app_identity.hpp"
#include "shell/glib_handles.hpp"

namespace ulvo::shell {
namespace {

// Lets WebDriver sessions attach to the existing view. Once automation is allowed, each session
// that starts is given its application name and version, then a handler that answers its request
// for a view with the same one, passed along as signal data.
WebKitWebView* on_create_view(WebKitAutomationSession*, gpointer view) {
    return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    const Unique<WebKitApplicationInfo, webkit_application_info_unref> info(
        webkit_application_info_new());
    const std::string name(k_product_name);
    webkit_application_info_set_name(info.get(), name.c_str());
    webkit_application_info_set_version(info.get(), 1, 4, 0);
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_view), view);
}

} // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    // Connecting takes no reference on the view, so it must stay alive while sessions can start.
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
}

} // namespace ulvo::shell
