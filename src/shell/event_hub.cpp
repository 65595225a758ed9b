// The event hub's native half: one deliver.js evaluation per batch of queued events.
#include "shell/event_hub.hpp"

#include <cstdio>

#include "common/text_format.hpp"
#include "shell/glib_handles.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell_scripts.hpp"

namespace ulvo::shell {
namespace {

constexpr std::string_view k_batch_marker = "/*BATCH*/";

void on_evaluated(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    const auto value = GRef<JSCValue>::adopt(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
    if (error != nullptr) std::fprintf(stderr, "[EMIT_ERROR] %s\n", error_text(error).c_str());
}

} // namespace

std::shared_ptr<EventHub> EventHub::create(WebKitWebView* view) {
    std::shared_ptr<EventHub> hub(new EventHub(view));
    const std::string deliver = shell_script("/deliver.js");
    // The marker splits the script once, so a flush only joins strings. Without a marker, find
    // gives npos, the prefix becomes the whole script and the suffix stays empty.
    const std::size_t marker = deliver.find(k_batch_marker);
    hub->m_deliver_prefix = deliver.substr(0, marker);
    if (marker != std::string::npos)
        hub->m_deliver_suffix = deliver.substr(marker + k_batch_marker.size());
    return hub;
}

void EventHub::emit(std::string_view event, const Json& payload) {
    // Built before the lock is taken, so writing a large payload as text does not hold up other
    // threads. Emitting "a" with 1 and "b" with null leaves ["a",1],["b",null] in m_events.
    std::string pair =
        fill("[{},{}]", to_compact_text(Json(std::string(event))), to_compact_text(payload));
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        // Tested under the lock that guards the append: only the emit that finds the queue empty
        // schedules a flush, and later ones join its batch.
        first = m_events.empty();
        if (!first) m_events += ',';
        m_events += pair;
    }
    // The closure's shared pointer keeps the hub alive until the flush has run.
    if (first) run_on_main([self = shared_from_this()] { self->flush(); });
}

void EventHub::flush() {
    std::string batch;
    {
        std::lock_guard lock(m_mutex);
        // Leaves m_events empty, so the next emit schedules a new flush.
        batch.swap(m_events);
    }
    if (batch.empty()) return;
    std::string script;
    script.reserve(m_deliver_prefix.size() + batch.size() + m_deliver_suffix.size() + 2);
    script.append(m_deliver_prefix).append("[").append(batch).append("]").append(m_deliver_suffix);
    webkit_web_view_evaluate_javascript(m_view, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, "ulvo-events", nullptr, on_evaluated, nullptr);
}

} // namespace ulvo::shell
