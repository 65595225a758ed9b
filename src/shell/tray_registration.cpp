// The tray's item registered with the StatusNotifier watcher where the indicator library missed it.
#include "shell/tray_registration.hpp"

#include <cstdio>
#include <memory>
#include <string>

#include "shell/glib_handles.hpp"

namespace ulvo::shell {
namespace {

constexpr const char* k_watcher = "org.kde.StatusNotifierWatcher";
constexpr const char* k_watcher_path = "/StatusNotifierWatcher";
constexpr const char* k_item_interface = "org.kde.StatusNotifierItem";
// The library connects within milliseconds of seeing the watcher; it is looked at once a second
// for a while, as long as its connection, and with it the item, may still come.
constexpr guint k_look_every_s = 1;
constexpr int k_looks = 15;

struct Registration {
    AppIndicator* indicator = nullptr;
    GRef<GDBusConnection> bus; // set while a watcher owns its name
    guint timer = 0;
    int looks_left = 0;
    bool asking = false;
};

struct ItemQuestion {
    Registration* registration;
    std::string path;
};

bool connected(AppIndicator* indicator) {
    gboolean value = FALSE;
    g_object_get(indicator, "connected", &value, nullptr);
    return value != FALSE;
}

// The item's object path: the library exports the item's menu below the item ("<item>/Menu").
std::string item_path(AppIndicator* indicator) {
    GObject* raw_server = nullptr;
    g_object_get(indicator, "dbus-menu-server", &raw_server, nullptr);
    const auto server = GRef<GObject>::adopt(raw_server);
    if (!server) return {};
    char* menu = nullptr;
    g_object_get(server.get(), "dbus-object", &menu, nullptr);
    const GCharPtr owned(menu);
    const std::string path = menu != nullptr ? menu : "";
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

void stop_looking(Registration& registration) {
    if (registration.timer != 0) g_source_remove(registration.timer);
    registration.timer = 0;
}

void on_registered(GObject* bus, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
    if (!reply) {
        std::fprintf(stderr, "[TRAY] registration failed: %s\n", error_text(error).c_str());
        return;
    }
    std::fprintf(stderr, "[TRAY] registered with the StatusNotifier watcher in the indicator "
                         "library's place\n");
}

// The item answered (or not) a question put to it over the bus: once it answers, it is on the bus
// and the watcher can be given its path.
void on_item_answered(GObject* bus, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<ItemQuestion> question(static_cast<ItemQuestion*>(data));
    Registration& registration = *question->registration;
    registration.asking = false;
    const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr));
    if (!reply) return; // not on the bus yet: the next look asks again
    if (!registration.bus || connected(registration.indicator)) return;
    stop_looking(registration);
    g_dbus_connection_call(registration.bus.get(), k_watcher, k_watcher_path, k_watcher,
                           "RegisterStatusNotifierItem",
                           g_variant_new("(s)", question->path.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_registered, nullptr);
}

gboolean look(gpointer data) {
    Registration& registration = *static_cast<Registration*>(data);
    if (connected(registration.indicator) || --registration.looks_left < 0) {
        registration.timer = 0;
        return G_SOURCE_REMOVE;
    }
    if (registration.asking) return G_SOURCE_CONTINUE;
    auto question = std::make_unique<ItemQuestion>(
        ItemQuestion{&registration, item_path(registration.indicator)});
    if (question->path.empty()) return G_SOURCE_CONTINUE;
    registration.asking = true;
    GDBusConnection* bus = registration.bus.get();
    const char* path = question->path.c_str();
    g_dbus_connection_call(
        bus, g_dbus_connection_get_unique_name(bus), path, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", k_item_interface, "Id"), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        on_item_answered, question.release());
    return G_SOURCE_CONTINUE;
}

void on_watcher_appeared(GDBusConnection* bus, const char*, const char*, gpointer data) {
    Registration& registration = *static_cast<Registration*>(data);
    registration.bus = GRef<GDBusConnection>::share(bus);
    registration.looks_left = k_looks;
    stop_looking(registration);
    registration.timer = g_timeout_add_seconds(k_look_every_s, look, &registration);
}

void on_watcher_vanished(GDBusConnection*, const char*, gpointer data) {
    Registration& registration = *static_cast<Registration*>(data);
    stop_looking(registration);
    registration.bus = {};
}

} // namespace

void keep_tray_registered(AppIndicator* indicator) {
    // Kept for the life of the process, like the indicator.
    auto* registration = new Registration{};
    registration->indicator = indicator;
    g_bus_watch_name(G_BUS_TYPE_SESSION, k_watcher, G_BUS_NAME_WATCHER_FLAGS_NONE,
                     on_watcher_appeared, on_watcher_vanished, registration, nullptr);
}

} // namespace ulvo::shell
