// Navigation and new-window decisions of the main view.
#include "shell/navigation_policy.hpp"

#include <cstdio>

#include "shell/desktop_open.hpp"
#include "shell_rules/page_policy.hpp"

namespace ulvo::shell {
namespace {

// Hands the address to the desktop, or drops it, as shell_rules::navigation_choice says; true when
// the view is to show it.
bool decide(WebKitNavigationAction* action, bool new_window) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request without an address is neither shown nor handed on.
    if (uri == nullptr) return false;
    const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
    // Three outcomes become two for the callers: open_outside and drop both return false, so the
    // view stays where it is.
    switch (shell_rules::navigation_choice(uri, new_window, gesture)) {
    case shell_rules::NavigationChoice::show:
        return true;
    case shell_rules::NavigationChoice::open_outside:
        // A failed hand-over is only logged; the answer remains false, so the address does not
        // fall back to loading in the view.
        if (auto opened = open_external(uri); !opened)
            std::fprintf(stderr, "[SHELL] %s\n", opened.error().c_str());
        return false;
    case shell_rules::NavigationChoice::drop:
        return false;
    }
    return false;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    // A response decision carries no navigation action, so the cast below would not fit it; FALSE
    // leaves it to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (decide(action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) return FALSE;
    // TRUE tells WebKit the decision has been made here, so it must be settled first or the
    // navigation would stay pending.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
    // The result is unused: returning null creates no window, whatever the choice was.
    decide(action, true);
    return nullptr;
}

} // namespace

void confine_navigation(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

} // namespace ulvo::shell
