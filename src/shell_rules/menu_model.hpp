// The menu bar and tray menu as data, and what their items do, kept free of GTK so the tables
// and the matching rules can be tested headless.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ulvo::shell_rules {

// Items the platform performs itself; they never reach handle_menu_event.
enum class NativeAction {
    hide,
    hide_others,
    show_all,
    quit,
    undo,
    redo,
    cut,
    copy,
    paste,
    select_all,
    fullscreen,
    minimize,
    zoom
};

struct MenuItem {
    enum class Kind { custom, native, separator } kind;
    std::string_view id; // custom items
    std::string_view title;
    std::string_view accelerator;             // "CmdOrCtrl+S" form, empty for none
    NativeAction action = NativeAction::quit; // native items
};

struct Submenu {
    std::string_view title;
    std::span<const MenuItem> items;
};

// The six submenus of the menu bar, in order.
std::span<const Submenu> menu_bar_model();

struct TrayItem {
    std::string_view id;
    std::string_view title;
};
std::span<const TrayItem> tray_model();

// The window event a custom item emits (payload null), matched byte for byte; nullopt for the
// items that do nothing.
std::optional<std::string_view> menu_event_for(std::string_view item_id);

// "CmdOrCtrl+Shift+K" -> "<Control><Shift>k", in GTK's accelerator syntax (CmdOrCtrl is Control
// here). nullopt for a text it does not understand.
std::optional<std::string> gtk_accelerator(std::string_view accelerator);

} // namespace ulvo::shell_rules
