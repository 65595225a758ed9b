// How the global shortcut reaches us in the session we start in: grabbed on an X server, or
// bound through the desktop portal's global shortcuts. Decided without GTK so that every kind of
// session can be tested headless.
#pragma once

#include <functional>

#include "common/result.hpp"

namespace ulvo::shell_rules {

// What the environment says about the session, read once before GTK starts.
struct SessionFacts {
    bool wayland_session = false; // WAYLAND_DISPLAY names a compositor
    bool x_server = false;        // DISPLAY names an X server (XWayland on a Wayland desktop)
    bool backend_chosen = false;  // GDK_BACKEND is set: the user chose GDK's backend
};

enum class DisplayKind { x11, wayland, other };
enum class ShortcutWay { x_grab, portal };

// Asked at most once, and only when the answer matters: whether the desktop portal on the
// session bus offers global shortcuts.
using PortalProbe = std::function<bool()>;

// Before GTK opens its display. GDK prefers Wayland wherever a compositor runs, and a key cannot
// be grabbed there: where the portal offers no global shortcuts but an X server is there, GDK
// is kept on X11 (the window then runs through XWayland) so that the key can be grabbed on it.
bool keep_gdk_on_x11(const SessionFacts& facts, const PortalProbe& portal_offers_shortcuts);

// After GTK opened its display: in a Wayland session the portal where it offers global
// shortcuts (an XWayland grab only sees keys while one of its windows has the focus), else a
// grab on the X server. The error names why no way exists.
Result<ShortcutWay> choose_shortcut_way(DisplayKind display, const SessionFacts& facts,
                                        const PortalProbe& portal_offers_shortcuts);

} // namespace ulvo::shell_rules
