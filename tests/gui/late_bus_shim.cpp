// A fault preloaded into the application by the tray test: the indicator library's own
// session-bus connection reaches it 300 ms late, after the StatusNotifier watcher's name has been
// seen, the order in which that library loses its registration.
#include <dlfcn.h>
#include <gio/gio.h>

#include <cstring>

namespace {

struct Late {
    GAsyncReadyCallback callback;
    gpointer data;
    GObject* source = nullptr;
    GAsyncResult* result = nullptr;
};

gboolean deliver(gpointer pointer) {
    auto* late = static_cast<Late*>(pointer);
    late->callback(late->source, late->result, late->data);
    g_object_unref(late->result);
    delete late;
    return G_SOURCE_REMOVE;
}

void hold(GObject* source, GAsyncResult* result, gpointer pointer) {
    auto* late = static_cast<Late*>(pointer);
    late->source = source;
    late->result = G_ASYNC_RESULT(g_object_ref(result));
    g_timeout_add(300, deliver, late);
}

bool called_from_indicator_library(void* return_address) {
    Dl_info info{};
    return dladdr(return_address, &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "appindicator") != nullptr;
}

} // namespace

extern "C" void g_bus_get(GBusType bus_type, GCancellable* cancellable,
                          GAsyncReadyCallback callback, gpointer data) {
    using BusGet = void (*)(GBusType, GCancellable*, GAsyncReadyCallback, gpointer);
    static const auto real = reinterpret_cast<BusGet>(dlsym(RTLD_NEXT, "g_bus_get"));
    if (called_from_indicator_library(__builtin_return_address(0))) {
        real(bus_type, cancellable, hold, new Late{callback, data});
        return;
    }
    real(bus_type, cancellable, callback, data);
}
