// The page's one channel to native code: the "ulvo" script message handler with replies.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "bridge/command_call.hpp"
#include "shell/main_window.hpp"

namespace ulvo::shell {

using CommandHandler = std::function<void(bridge::CommandCall)>;

// Main thread only. Registers the handler on the window's view. Every request gets exactly one
// reply, the JSON text {"ok": VALUE} or {"err": "TEXT"}: "invoke" requests go to `commands`,
// "shell" requests to the page operations table. `home` is the root of the page's file scope.
void install_page_bridge(const std::shared_ptr<MainWindow>& window, std::shared_ptr<AppHandle> app,
                         CommandHandler commands, std::optional<std::filesystem::path> home,
                         bool trace);

} // namespace ulvo::shell
