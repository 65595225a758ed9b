// The GTK menu bar built from the menu tables, and its handlers.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "common/result.hpp"
#include "shell/main_window.hpp"
#include "shell_rules/menu_model.hpp"

namespace ulvo::shell {

struct MenuHandlers {
    std::function<void(std::string_view item_id)> custom; // handle_menu_event
    std::function<void(shell_rules::NativeAction)> native;
};

// Main thread only. The six submenus, accelerators registered on `accelerators`.
GtkWidget* build_menu_bar(GtkAccelGroup* accelerators, MenuHandlers handlers);

// Main thread only. Emits the item's event (payload null) on `window`, or does nothing.
void handle_menu_event(std::string_view item_id, Window& window);

// Main thread only. What a native item does to the main window on this desktop.
void perform_native_action(shell_rules::NativeAction action, MainWindow& window);

} // namespace ulvo::shell
