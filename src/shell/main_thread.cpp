// run_on_main: g_idle_add_full with a heap closure and a destroy-notify that frees it.
#include "shell/main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <thread>

namespace ulvo::shell {
namespace {

std::atomic<std::thread::id> g_main_id{};

} // namespace

void mark_main_thread() { g_main_id.store(std::this_thread::get_id()); }

bool on_main_thread() { return g_main_id.load() == std::this_thread::get_id(); }

void run_on_main(std::function<void()> work) {
    auto* held = new std::function<void()>(std::move(work));
    // Default priority, not idle priority: page replies and events must not wait behind
    // redraws and layout.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace ulvo::shell
