// The desktop portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts) over the session
// bus: how a Wayland session lets an application have a system-wide key.
#pragma once

#include <functional>
#include <string>

namespace ulvo::shell {

// Any thread; before GTK starts too. Whether the portal on the session bus offers global
// shortcuts. Waits a few seconds at most (the portal may be started on demand).
bool portal_offers_global_shortcuts();

struct PortalShortcut {
    std::string id;
    std::string description;
    std::string trigger; // in the desktop portal's shortcut notation, e.g. "CTRL+SHIFT+k"
};

struct PortalShortcutHandlers {
    // Each press. `activation_token` lets the window take the focus; empty when none was given.
    std::function<void(const std::string& activation_token)> pressed;
    // Once, when the portal could not bind the shortcut; the text says why.
    std::function<void(const std::string& reason)> failed;
    // Once, when the user declined the shortcut in the portal's own dialog.
    std::function<void()> declined;
};

// Main thread only. Creates a global-shortcuts session and binds `shortcut` in it; the session
// lives as long as the process. The handlers run on the main thread.
void bind_portal_shortcut(PortalShortcut shortcut, PortalShortcutHandlers handlers);

} // namespace ulvo::shell
