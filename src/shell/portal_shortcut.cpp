// The global-shortcuts portal through GIO's D-Bus: one session, one bound shortcut, its presses.
#include "shell/portal_shortcut.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <unistd.h>

#include "common/text_format.hpp"
#include "shell/glib_handles.hpp"

namespace ulvo::shell {
namespace {

constexpr const char* k_portal = "org.freedesktop.portal.Desktop";
constexpr const char* k_portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* k_shortcuts = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* k_request = "org.freedesktop.portal.Request";
// Long enough for a portal that is started on demand, short enough not to hold up the start.
constexpr int k_probe_timeout_ms = 5000;

GRef<GDBusConnection> session_bus(GError** error) {
    return GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error));
}

struct Binding;
using ResponseStep = void (*)(Binding& binding, guint32 response, GVariant* results);

// One shortcuts session. It lives as long as the process, like the shortcut.
struct Binding {
    GRef<GDBusConnection> bus;
    PortalShortcut shortcut;
    PortalShortcutHandlers handlers;
    std::string session_path;
    // The one request in flight: where its answer comes and what to do with it.
    std::string request_path;
    guint response_watch = 0;
    ResponseStep next = nullptr;
    unsigned tokens = 0;
};

std::string fresh_token(Binding& binding) {
    return fill("ulvo_vexil_{}_{}", getpid(), ++binding.tokens);
}

// Where the portal puts a request or session made with `token`: known before the call, so that
// the answer is awaited before it can arrive.
std::string portal_object_path(GDBusConnection* bus, const char* kind, const std::string& token) {
    std::string sender = g_dbus_connection_get_unique_name(bus);
    sender.erase(0, 1); // the leading ':'
    std::replace(sender.begin(), sender.end(), '.', '_');
    return fill("{}/{}/{}/{}", k_portal_path, kind, sender, token);
}

void fail(Binding& binding, const std::string& reason) {
    if (binding.handlers.failed) binding.handlers.failed(reason);
}

void on_response(GDBusConnection* bus, const char*, const char*, const char*, const char*,
                 GVariant* parameters, gpointer data) {
    auto& binding = *static_cast<Binding*>(data);
    g_dbus_connection_signal_unsubscribe(bus, binding.response_watch);
    binding.response_watch = 0;
    guint32 response = 2;
    GVariant* raw_results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &raw_results);
    const GVariantPtr results(raw_results);
    const ResponseStep next = std::exchange(binding.next, nullptr);
    next(binding, response, results.get());
}

void watch_response(Binding& binding, const std::string& path) {
    if (binding.response_watch != 0)
        g_dbus_connection_signal_unsubscribe(binding.bus.get(), binding.response_watch);
    binding.request_path = path;
    binding.response_watch = g_dbus_connection_signal_subscribe(
        binding.bus.get(), k_portal, k_request, "Response", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_response, &binding, nullptr);
}

void on_request_sent(GObject* source, GAsyncResult* result, gpointer data) {
    auto& binding = *static_cast<Binding*>(data);
    GError* error = nullptr;
    const GVariantPtr reply(
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
    if (!reply) {
        g_dbus_connection_signal_unsubscribe(binding.bus.get(), binding.response_watch);
        binding.response_watch = 0;
        binding.next = nullptr;
        return fail(binding, fill("the desktop portal refused the call: {}", error_text(error)));
    }
    const char* handle = nullptr;
    g_variant_get(reply.get(), "(&o)", &handle);
    // Portals before the predictable paths answer elsewhere: follow them.
    if (binding.request_path != handle) watch_response(binding, handle);
}

// Calls `method` of the shortcuts portal; its answer reaches `next`.
void request(Binding& binding, const char* method, GVariant* parameters, const std::string& token,
             ResponseStep next) {
    binding.next = next;
    watch_response(binding, portal_object_path(binding.bus.get(), "request", token));
    g_dbus_connection_call(binding.bus.get(), k_portal, k_portal_path, k_shortcuts, method,
                           parameters, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           on_request_sent, &binding);
}

void on_activated(GDBusConnection*, const char*, const char*, const char*, const char*,
                  GVariant* parameters, gpointer data) {
    auto& binding = *static_cast<Binding*>(data);
    const char* session = nullptr;
    const char* id = nullptr;
    GVariant* raw_options = nullptr;
    g_variant_get(parameters, "(&o&st@a{sv})", &session, &id, nullptr, &raw_options);
    const GVariantPtr options(raw_options);
    const char* token = nullptr;
    g_variant_lookup(options.get(), "activation_token", "&s", &token);
    if (binding.session_path == session && binding.shortcut.id == id)
        binding.handlers.pressed(token != nullptr ? token : "");
}

bool bound_in(GVariant* results, const std::string& id) {
    const GVariantPtr shortcuts(
        g_variant_lookup_value(results, "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
    if (!shortcuts) return false;
    bool found = false;
    GVariantIter iter;
    g_variant_iter_init(&iter, shortcuts.get());
    const char* each = nullptr;
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &each, nullptr)) {
        if (id == each) found = true;
    }
    return found;
}

void on_bound(Binding& binding, guint32 response, GVariant* results) {
    // 1: the user cancelled the portal's dialog; a bound list without ours: the user left it out.
    if (response == 1 || (response == 0 && !bound_in(results, binding.shortcut.id))) {
        if (binding.handlers.declined) binding.handlers.declined();
        return;
    }
    if (response != 0)
        fail(binding, fill("the desktop portal did not bind the shortcut (response {})", response));
}

void bind(Binding& binding) {
    GVariantBuilder shortcuts;
    g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
    GVariantBuilder info;
    g_variant_builder_init(&info, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&info, "{sv}", "description",
                          g_variant_new_string(binding.shortcut.description.c_str()));
    g_variant_builder_add(&info, "{sv}", "preferred_trigger",
                          g_variant_new_string(binding.shortcut.trigger.c_str()));
    g_variant_builder_add(&shortcuts, "(sa{sv})", binding.shortcut.id.c_str(), &info);
    const std::string token = fresh_token(binding);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    request(
        binding, "BindShortcuts",
        g_variant_new("(oa(sa{sv})sa{sv})", binding.session_path.c_str(), &shortcuts, "", &options),
        token, on_bound);
}

void on_session_created(Binding& binding, guint32 response, GVariant* results) {
    const char* session = nullptr;
    // Handed out as a string, though it is an object path.
    if (response != 0 || !g_variant_lookup(results, "session_handle", "&s", &session)) {
        return fail(binding, fill("the desktop portal did not open a shortcuts session "
                                  "(response {})",
                                  response));
    }
    binding.session_path = session;
    // The session is told apart in the handler: it is an object path, which a match on the
    // first argument (strings only) would never see.
    g_dbus_connection_signal_subscribe(binding.bus.get(), k_portal, k_shortcuts, "Activated",
                                       k_portal_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                       on_activated, &binding, nullptr);
    bind(binding);
}

} // namespace

bool portal_offers_global_shortcuts() {
    const GRef<GDBusConnection> bus = session_bus(nullptr);
    if (!bus) return false;
    const GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), k_portal, k_portal_path, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", k_shortcuts, "version"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, k_probe_timeout_ms, nullptr, nullptr));
    return static_cast<bool>(reply);
}

void bind_portal_shortcut(PortalShortcut shortcut, PortalShortcutHandlers handlers) {
    auto* binding = new Binding{}; // held for the life of the process, like the shortcut
    binding->shortcut = std::move(shortcut);
    binding->handlers = std::move(handlers);
    GError* error = nullptr;
    binding->bus = session_bus(&error);
    if (!binding->bus) return fail(*binding, fill("no session bus: {}", error_text(error)));
    const std::string token = fresh_token(*binding);
    const std::string session_token = fresh_token(*binding);
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token",
                          g_variant_new_string(session_token.c_str()));
    request(*binding, "CreateSession", g_variant_new("(a{sv})", &options), token,
            on_session_created);
}

} // namespace ulvo::shell
