// The menu bar on GTK: items from the menu tables, accelerators, and what the items do.
#include "shell/menu_bar.hpp"

#include <cstdio>
#include <memory>

#include "shell/ending.hpp"

namespace ulvo::shell {
namespace {

using Callback = std::function<void()>;

// The callback moves to the heap because it must outlive this call. The signal connection owns it:
// GLib runs the deleting function when the handler is disconnected, at the latest when the item is
// destroyed.
void connect_activate(GtkWidget* item, Callback callback) {
    g_signal_connect_data(
        item, "activate",
        G_CALLBACK(+[](GtkMenuItem*, gpointer data) { (*static_cast<Callback*>(data))(); }),
        new Callback(std::move(callback)),
        [](gpointer data, GClosure*) { delete static_cast<Callback*>(data); }, GConnectFlags{});
}

void add_accelerator(GtkWidget* item, GtkAccelGroup* group, std::string_view text) {
    if (text.empty()) return;
    const auto gtk_text = shell_rules::gtk_accelerator(text);
    // Stays 0 both when the text has no GTK form and when GTK cannot parse that form, so the one
    // test below covers both failures. The item is then still added, only without a shortcut.
    guint key = 0;
    GdkModifierType modifiers{};
    if (gtk_text) gtk_accelerator_parse(gtk_text->c_str(), &key, &modifiers);
    if (key == 0) {
        // The view need not end in a null character, so its length is passed as the precision.
        std::fprintf(stderr, "[SHELL] accelerator not understood: %.*s\n",
                     static_cast<int>(text.size()), text.data());
        return;
    }
    // The shortcut works only in a window that has this same group added; the visible flag also
    // shows it beside the item's label.
    gtk_widget_add_accelerator(item, "activate", group, key, modifiers, GTK_ACCEL_VISIBLE);
}

// False for each flag while the window has no GdkWindow yet. The state is read from GDK and not
// remembered here, so it also follows changes made through the window manager.
bool window_state_has(GtkWindow* window, GdkWindowState flag) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface != nullptr && (gdk_window_get_state(surface) & flag) != 0;
}

} // namespace

GtkWidget* build_menu_bar(GtkAccelGroup* accelerators, MenuHandlers handlers) {
    // The items' closures share this one set of handlers, which is freed with the last closure.
    // Capturing `handlers` by reference would leave them dangling once this function returns.
    auto shared = std::make_shared<MenuHandlers>(std::move(handlers));
    GtkWidget* bar = gtk_menu_bar_new();
    for (const shell_rules::Submenu& submenu : shell_rules::menu_bar_model()) {
        const std::string title(submenu.title);
        GtkWidget* top = gtk_menu_item_new_with_label(title.c_str());
        GtkWidget* menu = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
        for (const shell_rules::MenuItem& entry : submenu.items) {
            // A separator has neither label, shortcut nor action, so the rest of the loop body is
            // skipped.
            if (entry.kind == shell_rules::MenuItem::Kind::separator) {
                gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
                continue;
            }
            const std::string label(entry.title);
            GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
            add_accelerator(item, accelerators, entry.accelerator);
            if (entry.kind == shell_rules::MenuItem::Kind::custom) {
                // The id is copied into the closure, which then does not depend on how long the
                // model's entry lives.
                connect_activate(item,
                                 [shared, id = std::string(entry.id)] { shared->custom(id); });
            } else {
                connect_activate(item, [shared, action = entry.action] { shared->native(action); });
            }
            // New widgets start with a floating reference that the container takes over, so
            // nothing has to be released here.
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    }
    // Still floating: the container the caller packs the bar into becomes its owner.
    return bar;
}

void handle_menu_event(std::string_view item_id, Window& window) {
    // An id without an event is ignored. The others reach the page through the window's emit, with
    // null as payload because a menu choice carries no data.
    if (const auto event = shell_rules::menu_event_for(item_id)) window.emit(*event, Json(nullptr));
}

// Touches GTK and WebKit directly, so it belongs on the main thread, where the items' "activate"
// handlers run.
void perform_native_action(shell_rules::NativeAction action, MainWindow& window) {
    GtkWindow* gtk_window = window.gtk_window();
    WebKitWebView* view = window.view();
    switch (action) {
    case shell_rules::NativeAction::quit:
        // Ends the process from inside this call, after running the main context while the page
        // stores. It comes back only if a quit is already waiting.
        return quit_application(0);
    case shell_rules::NativeAction::hide:
        return window.hide();
    // One window and no other applications of ours: nothing to hide or show.
    case shell_rules::NativeAction::hide_others:
    case shell_rules::NativeAction::show_all:
        return;
    case shell_rules::NativeAction::undo:
        // The editing commands are carried out by WebKit on the page's current focus and
        // selection, and their outcome is not reported back here.
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_UNDO);
    case shell_rules::NativeAction::redo:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_REDO);
    case shell_rules::NativeAction::cut:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_CUT);
    case shell_rules::NativeAction::copy:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY);
    case shell_rules::NativeAction::paste:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_PASTE);
    case shell_rules::NativeAction::select_all:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case shell_rules::NativeAction::fullscreen:
        // One item serves both directions: the window's present state decides whether fullscreen
        // is entered or left. Zoom does the same with the maximized state.
        if (window_state_has(gtk_window, GDK_WINDOW_STATE_FULLSCREEN))
            gtk_window_unfullscreen(gtk_window);
        else
            gtk_window_fullscreen(gtk_window);
        return;
    case shell_rules::NativeAction::minimize:
        return gtk_window_iconify(gtk_window);
    case shell_rules::NativeAction::zoom:
        if (window_state_has(gtk_window, GDK_WINDOW_STATE_MAXIMIZED))
            gtk_window_unmaximize(gtk_window);
        else
            gtk_window_maximize(gtk_window);
        return;
    }
}

} // namespace ulvo::shell
