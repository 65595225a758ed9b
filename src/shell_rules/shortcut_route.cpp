// The way the global shortcut is registered, from the session's facts.
#include "shell_rules/shortcut_route.hpp"

namespace ulvo::shell_rules {

// Settles the shortcut's way in two steps around the opening of GDK's display: the first function
// decides beforehand whether to hold GDK on X11, the second judges the display that was really
// opened. Both take the portal as a callback, so it is asked only on the branches that need its
// answer.
bool keep_gdk_on_x11(const SessionFacts& facts, const PortalProbe& portal_offers_shortcuts) {
    // The probe stands last so that && skips it unless all three flags hold.
    return facts.wayland_session && facts.x_server && !facts.backend_chosen &&
           !portal_offers_shortcuts();
}

Result<ShortcutWay> choose_shortcut_way(DisplayKind display, const SessionFacts& facts,
                                        const PortalProbe& portal_offers_shortcuts) {
    if (display == DisplayKind::x11) {
        // An X11 display inside a Wayland session means XWayland; a plain X session goes straight
        // to the grab without asking the portal.
        if (facts.wayland_session && portal_offers_shortcuts()) return ShortcutWay::portal;
        return ShortcutWay::x_grab;
    }
    if (display == DisplayKind::wayland) {
        if (portal_offers_shortcuts()) return ShortcutWay::portal;
        if (!facts.x_server) {
            return Error{"this Wayland session offers no global shortcuts: the desktop portal has "
                         "no GlobalShortcuts, and there is no X server (XWayland) to grab "
                         "Ctrl+Shift+K on (DISPLAY is not set)"};
        }
        // Tested after the missing X server, since unsetting GDK_BACKEND would not help without
        // one.
        if (facts.backend_chosen) {
            return Error{"this Wayland session offers no global shortcuts: the desktop portal has "
                         "no GlobalShortcuts, and GDK_BACKEND keeps the window off the X server "
                         "(XWayland) where Ctrl+Shift+K could be grabbed; unset GDK_BACKEND"};
        }
    }
    return Error{"this display offers no global shortcuts: Ctrl+Shift+K can be grabbed only on "
                 "an X server or bound through the desktop portal of a Wayland session"};
}

} // namespace ulvo::shell_rules
