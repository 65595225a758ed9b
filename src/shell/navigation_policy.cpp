// Navigation and new-window decisions of the main view.
#include "shell/navigation_policy.hpp"

#include <cstdio>

#include "shell/desktop_open.hpp"

namespace ulvo::shell {
namespace {

const char* request_uri(WebKitNavigationAction* action) {
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

void open_outside(const char* uri) {
    if (uri == nullptr) return;
    if (auto opened = open_external(uri); !opened)
        std::fprintf(stderr, "[SHELL] %s\n", opened.error().c_str());
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = request_uri(action);
    const bool own =
        uri != nullptr && (g_str_has_prefix(uri, "app:") || g_str_has_prefix(uri, "about:") ||
                           g_str_has_prefix(uri, "blob:") || g_str_has_prefix(uri, "data:"));
    if (own && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    open_outside(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    open_outside(request_uri(action));
    return nullptr;
}

} // namespace

void confine_navigation(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

} // namespace ulvo::shell
