// One command call as the dispatcher takes it over: name, arguments, caller, answer channel.
#pragma once

#include <memory>
#include <string>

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
};

} // namespace ulvo::bridge
