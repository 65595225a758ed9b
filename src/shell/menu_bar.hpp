// The GTK menu bar and tray built from the menu tables, and their handlers.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "common/result.hpp"
#include "shell/main_window.hpp"
#include "shell/menu_model.hpp"

namespace ulvo::shell {

struct MenuHandlers {
    std::function<void(std::string_view item_id)> custom; // handle_menu_event
    std::function<void(NativeAction)> native;
};

// Main thread only. The six submenus, accelerators registered on `accelerators`.
GtkWidget* build_menu_bar(GtkAccelGroup* accelerators, MenuHandlers handlers);

// Main thread only. Emits the item's event (payload null) on `window`, or does nothing.
void handle_menu_event(std::string_view item_id, Window& window);

// Main thread only. What a native item does to the main window on this desktop.
void perform_native_action(NativeAction action, MainWindow& window);

// Main thread only. The tray (StatusNotifier item) with its two items; `on_item` is
// handle_tray_event. Without a StatusNotifier host the library falls back to an invisible
// legacy icon, silently.
Result<void> build_tray(std::function<void(std::string_view item_id)> on_item);

// Main thread only. "show": show and focus the main window; "quit": end the process at once with
// status 0; other ids: nothing.
void handle_tray_event(std::string_view item_id, MainWindow& window);

// Main thread only, once: binds Ctrl+Shift+K to toggle_main_window. The error text is the
// fatal message's description.
Result<void> register_global_shortcut(std::shared_ptr<MainWindow> window);

} // namespace ulvo::shell
