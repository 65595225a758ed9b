// The way the global shortcut is registered, for every kind of session: X11, Wayland with the
// portal, Wayland beside an X server (XWayland), Wayland alone, and a backend the user chose.
#include <gtest/gtest.h>

#include "shell_rules/shortcut_route.hpp"

namespace ulvo::shell_rules {
namespace {

struct Session {
    const char* name;
    SessionFacts facts;
    bool portal;
};

// {wayland_session, x_server, backend_chosen}
const Session k_x11_desktop{"X11 desktop", {false, true, false}, false};
const Session k_x11_desktop_with_portal{"X11 desktop with a portal", {false, true, false}, true};
const Session k_wayland_with_portal{"Wayland with the portal", {true, true, false}, true};
const Session k_wayland_with_xwayland{
    "Wayland and XWayland, no portal", {true, true, false}, false};
const Session k_wayland_alone{"Wayland alone", {true, false, false}, false};
const Session k_wayland_backend_chosen{"GDK_BACKEND=wayland", {true, true, true}, false};
const Session k_x11_backend_chosen{"GDK_BACKEND=x11", {true, true, true}, false};

PortalProbe answering(bool offers, int& asked) {
    return [offers, &asked] {
        ++asked;
        return offers;
    };
}

TEST(ShortcutRoute, GdkIsKeptOnX11OnlyWhereTheGrabIsTheOnlyWay) {
    const std::pair<Session, bool> cases[] = {
        {k_x11_desktop, false},
        {k_wayland_with_portal, false},
        {k_wayland_with_xwayland, true},
        {k_wayland_alone, false},
        {k_wayland_backend_chosen, false},
        {k_x11_backend_chosen, false},
    };
    for (const auto& [session, kept] : cases) {
        int asked = 0;
        EXPECT_EQ(keep_gdk_on_x11(session.facts, answering(session.portal, asked)), kept)
            << session.name;
        // An X11 desktop never waits on the portal at start.
        if (!session.facts.wayland_session) {
            EXPECT_EQ(asked, 0) << session.name;
        }
    }
}

TEST(ShortcutRoute, WayOnTheDisplayGdkOpened) {
    const std::tuple<Session, DisplayKind, ShortcutWay> cases[] = {
        {k_x11_desktop, DisplayKind::x11, ShortcutWay::x_grab},
        // Outside a Wayland session the grab is global: the portal is not asked.
        {k_x11_desktop_with_portal, DisplayKind::x11, ShortcutWay::x_grab},
        {k_wayland_with_portal, DisplayKind::wayland, ShortcutWay::portal},
        {k_wayland_with_xwayland, DisplayKind::x11, ShortcutWay::x_grab},
        {k_x11_backend_chosen, DisplayKind::x11, ShortcutWay::x_grab},
        // Through XWayland by the user's choice, the portal still gives a key that works
        // whichever window has the focus.
        {{"GDK_BACKEND=x11 with the portal", {true, true, true}, true},
         DisplayKind::x11,
         ShortcutWay::portal},
    };
    for (const auto& [session, display, way] : cases) {
        int asked = 0;
        auto chosen = choose_shortcut_way(display, session.facts, answering(session.portal, asked));
        ASSERT_TRUE(chosen) << session.name << ": " << chosen.error();
        EXPECT_EQ(*chosen, way) << session.name;
        if (!session.facts.wayland_session) {
            EXPECT_EQ(asked, 0) << session.name;
        }
    }
}

TEST(ShortcutRoute, NoWayNamesTheRealCause) {
    const std::tuple<Session, DisplayKind, const char*> cases[] = {
        {k_wayland_alone, DisplayKind::wayland, "(DISPLAY is not set)"},
        {k_wayland_backend_chosen, DisplayKind::wayland, "unset GDK_BACKEND"},
        {k_x11_desktop, DisplayKind::other, "only on an X server or bound through the desktop"},
    };
    for (const auto& [session, display, cause] : cases) {
        int asked = 0;
        auto chosen = choose_shortcut_way(display, session.facts, answering(session.portal, asked));
        ASSERT_FALSE(chosen) << session.name;
        EXPECT_NE(chosen.error().find(cause), std::string::npos) << chosen.error();
        EXPECT_EQ(chosen.error().find("another application"), std::string::npos) << session.name;
    }
}

} // namespace
} // namespace ulvo::shell_rules
