// The tray on libayatana-appindicator; its icon is a file the StatusNotifier host reads.
#include "shell/tray.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <memory>
#include <string>
#include <system_error>

#include "assets/app_tables.hpp"
#include "common/app_identity.hpp"
#include "common/files.hpp"
#include "common/text_format.hpp"
#include "shell/ending.hpp"
#include "shell/tray_registration.hpp"
#include "shell_rules/menu_model.hpp"

namespace ulvo::shell {
namespace {

// Puts the embedded logo on disk as a PNG and builds an indicator whose menu comes from
// tray_model(). The folder write_tray_icon returns goes to build_tray as the icon search path, so
// the blocking write can happen before the tray exists. A click runs on_activate, which calls the
// shared callback with the item's id, the string handle_tray_event compares.
constexpr const char* k_icon_name = "ulvo-vexil";

void on_activate(GtkMenuItem*, gpointer data) { (*static_cast<std::function<void()>*>(data))(); }

} // namespace

std::optional<std::filesystem::path> write_tray_icon(const std::filesystem::path& cache_dir) {
    const auto dir = cache_dir / "icons";
    const auto file = dir / fill("{}.png", k_icon_name);
    const assets::EmbeddedFile* logo = assets::web_files.find("/logo.png");
    if (logo == nullptr) return std::nullopt;
    std::error_code ec;
    // A missing file sets ec and falls through to the write; one whose size already matches is
    // kept, which skips the decompression.
    if (std::filesystem::file_size(file, ec) == logo->size && !ec) return dir;
    auto bytes = assets::decompress(*logo);
    if (!bytes) return std::nullopt;
    // This call resets ec, clearing what file_size left there. An existing folder returns false
    // without an error, so ec is tested, not the result.
    std::filesystem::create_directories(dir, ec);
    if (ec || !write_file_atomic(file, *bytes)) return std::nullopt;
    return dir;
}

Result<void> build_tray(std::function<void(std::string_view item_id)> on_item,
                        const std::optional<std::filesystem::path>& icon_dir) {
    // The items' closures share this one callback, which therefore outlives build_tray.
    auto shared = std::make_shared<std::function<void(std::string_view)>>(std::move(on_item));
    GtkWidget* menu = gtk_menu_new();
    for (const shell_rules::TrayItem& entry : shell_rules::tray_model()) {
        const std::string label(entry.title);
        GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
        // The closure owns the heap function and its copy of the id; GLib runs the deleter when
        // the handler goes away.
        g_signal_connect_data(
            item, "activate", G_CALLBACK(on_activate),
            new std::function<void()>([shared, id = std::string(entry.id)] { (*shared)(id); }),
            [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
            GConnectFlags{});
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    const std::string id(k_bundle_identifier);
    // Kept for the life of the process, like the tray itself.
    AppIndicator* indicator =
        icon_dir ? app_indicator_new_with_path(id.c_str(), k_icon_name,
                                               APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                               icon_dir->c_str())
                 : app_indicator_new(id.c_str(), "application-x-executable",
                                     APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (indicator == nullptr) return Error{"the tray icon could not be created"};
    const std::string title(k_product_name);
    app_indicator_set_title(indicator, title.c_str());
    app_indicator_set_menu(indicator, GTK_MENU(menu));
    // A new indicator starts passive, which hosts may hide.
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    keep_tray_registered(indicator);
    return {};
}

void handle_tray_event(std::string_view item_id, MainWindow& window) {
    // Whatever commands are still running; the page only stores what waits first.
    if (item_id == "quit") return quit_application(0);
    // The event time exists only while GTK dispatches the click; elsewhere this gives
    // GDK_CURRENT_TIME.
    if (item_id == "show") window.show_and_focus(gtk_get_current_event_time());
}

} // namespace ulvo::shell
