// One command call as the dispatcher takes it over: name, arguments, caller, answer channel.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "bridge/reply.hpp"
#include "common/json.hpp"
#include "common/ports.hpp"

namespace ulvo::bridge {

struct CommandCall {
    std::string name;
    Json args;
    // Shared because a task may outlive the caller's stack; both are usable from any thread.
    std::shared_ptr<AppHandle> app;
    std::shared_ptr<Window> window;
    Reply reply;

    // The handler parameters the call supplies itself: the application handle and the window.
    template <class Param>
    static constexpr bool supplies = std::is_same_v<std::remove_cvref_t<Param>, AppHandle> ||
                                     std::is_same_v<std::remove_cvref_t<Param>, Window>;
    template <class Param> decltype(auto) supply() {
        if constexpr (std::is_same_v<std::remove_cvref_t<Param>, AppHandle>)
            return *app; // an lvalue, so decltype(auto) makes it a reference
        else
            return *window;
    }
};

} // namespace ulvo::bridge
