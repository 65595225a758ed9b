// The page's one channel to native code: the "ulvo" script message handler with replies.
#pragma once

#include <functional>
#include <memory>

#include "bridge/command_call.hpp"
#include "shell/main_window.hpp"

namespace ulvo::shell {

using CommandHandler = std::function<void(bridge::CommandCall)>;

// Main thread only. Registers the handler on the window's view. Every request gets exactly one
// reply, the JSON text {"ok": VALUE} or {"err": "TEXT"}: "invoke" requests go to `commands`,
// "shell" requests to the page facilities (events, dialogs, shell open, scoped files,
// credentials, information; HTTP is always refused).
void install_page_bridge(const std::shared_ptr<MainWindow>& window, std::shared_ptr<AppHandle> app,
                         CommandHandler commands, bool trace);

} // namespace ulvo::shell
