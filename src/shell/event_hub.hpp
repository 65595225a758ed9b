// Native events on their way to the page's event hub, coalesced per main-loop turn.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace ulvo::shell {

class EventHub final : public std::enable_shared_from_this<EventHub> {
  public:
    // Main thread only. `view` lives as long as the hub.
    static std::shared_ptr<EventHub> create(WebKitWebView* view);

    // Any thread. Events queued during one main-loop turn reach the page in one evaluation, in
    // the order they were emitted; each listener still receives one event per pair.
    void emit(std::string_view event, const Json& payload);

  private:
    explicit EventHub(WebKitWebView* view) : m_view(view) {}
    void flush(); // Main thread only.

    WebKitWebView* m_view;
    std::string m_deliver_prefix;
    std::string m_deliver_suffix;
    std::mutex m_mutex;
    std::string m_events; // queued "[name,payload]" pairs joined by commas
};

} // namespace ulvo::shell
