// Menu bar, tray and global shortcut on GTK, libayatana-appindicator and keybinder.
#include "shell/menu_bar.hpp"

#include <keybinder.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "assets/app_tables.hpp"
#include "common/app_identity.hpp"
#include "common/text_format.hpp"

namespace ulvo::shell {
namespace {

using Callback = std::function<void()>;

void connect_activate(GtkWidget* item, Callback callback) {
    g_signal_connect_data(
        item, "activate",
        G_CALLBACK(+[](GtkMenuItem*, gpointer data) { (*static_cast<Callback*>(data))(); }),
        new Callback(std::move(callback)),
        [](gpointer data, GClosure*) { delete static_cast<Callback*>(data); }, GConnectFlags{});
}

void add_accelerator(GtkWidget* item, GtkAccelGroup* group, std::string_view text) {
    if (text.empty()) return;
    const auto gtk_text = gtk_accelerator(text);
    guint key = 0;
    GdkModifierType modifiers{};
    if (gtk_text) gtk_accelerator_parse(gtk_text->c_str(), &key, &modifiers);
    if (key == 0) {
        std::fprintf(stderr, "[SHELL] accelerator not understood: %.*s\n",
                     static_cast<int>(text.size()), text.data());
        return;
    }
    gtk_widget_add_accelerator(item, "activate", group, key, modifiers, GTK_ACCEL_VISIBLE);
}

bool window_state_has(GtkWindow* window, GdkWindowState flag) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    return surface != nullptr && (gdk_window_get_state(surface) & flag) != 0;
}

// The tray icon is a file the StatusNotifier host reads: the embedded logo, written once to the
// user's cache.
std::string tray_icon_directory() {
    const auto dir = std::filesystem::path(g_get_user_cache_dir()) / k_bundle_identifier / "icons";
    const auto file = dir / "ulvo-vexil.png";
    const assets::EmbeddedFile* logo = assets::web_files.find("/logo.png");
    std::error_code ec;
    if (logo == nullptr) return {};
    if (std::filesystem::file_size(file, ec) == logo->size && !ec) return dir.string();
    auto bytes = assets::decompress(*logo);
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!bytes || !out) return {};
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    return out ? dir.string() : std::string();
}

void toggle_main_window(const char*, void* data) {
    auto& window = *static_cast<std::shared_ptr<MainWindow>*>(data);
    if (window->visible())
        window->hide();
    else
        window->show_and_focus(keybinder_get_current_event_time());
}

} // namespace

GtkWidget* build_menu_bar(GtkAccelGroup* accelerators, MenuHandlers handlers) {
    auto shared = std::make_shared<MenuHandlers>(std::move(handlers));
    GtkWidget* bar = gtk_menu_bar_new();
    for (const Submenu& submenu : menu_bar_model()) {
        const std::string title(submenu.title);
        GtkWidget* top = gtk_menu_item_new_with_label(title.c_str());
        GtkWidget* menu = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
        for (const MenuItem& entry : submenu.items) {
            if (entry.kind == MenuItem::Kind::separator) {
                gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
                continue;
            }
            const std::string label(entry.title);
            GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
            add_accelerator(item, accelerators, entry.accelerator);
            if (entry.kind == MenuItem::Kind::custom) {
                connect_activate(item,
                                 [shared, id = std::string(entry.id)] { shared->custom(id); });
            } else {
                connect_activate(item, [shared, action = entry.action] { shared->native(action); });
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    }
    return bar;
}

void handle_menu_event(std::string_view item_id, Window& window) {
    if (const auto event = menu_event_for(item_id)) window.emit(*event, Json(nullptr));
}

void perform_native_action(NativeAction action, MainWindow& window) {
    GtkWindow* gtk_window = window.gtk_window();
    WebKitWebView* view = window.view();
    switch (action) {
    case NativeAction::quit:
        return quit_application(0);
    case NativeAction::hide:
        return window.hide();
    // One window and no other applications of ours: nothing to hide or show.
    case NativeAction::hide_others:
    case NativeAction::show_all:
        return;
    case NativeAction::undo:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_UNDO);
    case NativeAction::redo:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_REDO);
    case NativeAction::cut:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_CUT);
    case NativeAction::copy:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY);
    case NativeAction::paste:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_PASTE);
    case NativeAction::select_all:
        return webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case NativeAction::fullscreen:
        if (window_state_has(gtk_window, GDK_WINDOW_STATE_FULLSCREEN))
            gtk_window_unfullscreen(gtk_window);
        else
            gtk_window_fullscreen(gtk_window);
        return;
    case NativeAction::minimize:
        return gtk_window_iconify(gtk_window);
    case NativeAction::zoom:
        if (window_state_has(gtk_window, GDK_WINDOW_STATE_MAXIMIZED))
            gtk_window_unmaximize(gtk_window);
        else
            gtk_window_maximize(gtk_window);
        return;
    }
}

Result<void> build_tray(std::function<void(std::string_view item_id)> on_item) {
    auto shared = std::make_shared<std::function<void(std::string_view)>>(std::move(on_item));
    GtkWidget* menu = gtk_menu_new();
    for (const TrayItem& entry : tray_model()) {
        const std::string label(entry.title);
        GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
        connect_activate(item, [shared, id = std::string(entry.id)] { (*shared)(id); });
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    const std::string id(k_bundle_identifier);
    const std::string icon_dir = tray_icon_directory();
    // Kept for the life of the process, like the tray itself.
    AppIndicator* indicator =
        icon_dir.empty() ? app_indicator_new(id.c_str(), "application-x-executable",
                                             APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
                         : app_indicator_new_with_path(id.c_str(), "ulvo-vexil",
                                                       APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                       icon_dir.c_str());
    if (indicator == nullptr) return Error{"the tray icon could not be created"};
    const std::string title(k_product_name);
    app_indicator_set_title(indicator, title.c_str());
    app_indicator_set_menu(indicator, GTK_MENU(menu));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    return {};
}

void handle_tray_event(std::string_view item_id, MainWindow& window) {
    if (item_id == "quit") {
        // At once, nothing saved, whatever commands are still running.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (item_id == "show") window.show_and_focus(gtk_get_current_event_time());
}

Result<void> register_global_shortcut(std::shared_ptr<MainWindow> window) {
    keybinder_init();
    // Cooked accelerators never match Ctrl+Shift+K: the shifted keyval differs.
    keybinder_set_use_cooked_accelerators(FALSE);
    // Held for the life of the process: the shortcut is never unregistered.
    auto* held = new std::shared_ptr<MainWindow>(std::move(window));
    if (!keybinder_bind("<Ctrl><Shift>K", toggle_main_window, held)) {
        delete held;
        return Error{"Ctrl+Shift+K could not be grabbed (another application may hold it)"};
    }
    return {};
}

} // namespace ulvo::shell
