// The global shortcut: keybinder on X11, the desktop portal in a Wayland session. Either way a
// press hides the main window, or shows and focuses it.
#include "shell/shortcut.hpp"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#include <keybinder.h>

#include <cstdio>

#include "common/app_identity.hpp"
#include "common/text_format.hpp"
#include "shell/portal_shortcut.hpp"

namespace ulvo::shell {
namespace {

void toggle_main_window(MainWindow& window, guint32 event_time,
                        const std::string& activation_token = {}) {
    if (window.shown())
        window.hide();
    else
        window.show_and_focus(event_time, activation_token);
}

void on_grabbed_key(const char*, void* data) {
    toggle_main_window(**static_cast<std::shared_ptr<MainWindow>*>(data),
                       keybinder_get_current_event_time());
}

shell_rules::DisplayKind display_kind() {
    GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) return shell_rules::DisplayKind::x11;
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) return shell_rules::DisplayKind::wayland;
#endif
    return shell_rules::DisplayKind::other;
}

Result<void> grab_on_x_server(std::shared_ptr<MainWindow> window) {
    keybinder_init();
    // Cooked accelerators never match Ctrl+Shift+K: the shifted keyval differs.
    keybinder_set_use_cooked_accelerators(FALSE);
    // Held for the life of the process: the shortcut is never unregistered.
    auto* held = new std::shared_ptr<MainWindow>(std::move(window));
    if (!keybinder_bind("<Ctrl><Shift>K", on_grabbed_key, held)) {
        delete held;
        return Error{"Ctrl+Shift+K could not be grabbed (another application may hold it)"};
    }
    return {};
}

void bind_through_portal(std::shared_ptr<MainWindow> window,
                         std::function<void(const std::string&)> late_failure) {
    PortalShortcutHandlers handlers;
    handlers.pressed = [window = std::move(window)](const std::string& activation_token) {
        toggle_main_window(*window, GDK_CURRENT_TIME, activation_token);
    };
    handlers.failed = std::move(late_failure);
    // The user's own choice in the desktop's dialog: the application goes on without the key.
    handlers.declined = [] {
        std::fprintf(stderr, "[SHELL] Ctrl+Shift+K was not bound: declined in the desktop's "
                             "shortcut settings\n");
    };
    bind_portal_shortcut(
        {"toggle_main_window", fill("{} 보이기/숨기기", k_product_name), "CTRL+SHIFT+k"},
        std::move(handlers));
}

} // namespace

Result<void> register_global_shortcut(std::shared_ptr<MainWindow> window,
                                      const shell_rules::SessionFacts& facts,
                                      const shell_rules::PortalProbe& portal_offers_shortcuts,
                                      std::function<void(const std::string&)> late_failure) {
    auto way = shell_rules::choose_shortcut_way(display_kind(), facts, portal_offers_shortcuts);
    if (!way) return Error{way.error()};
    if (*way == shell_rules::ShortcutWay::x_grab) return grab_on_x_server(std::move(window));
    bind_through_portal(std::move(window), std::move(late_failure));
    return {};
}

} // namespace ulvo::shell
