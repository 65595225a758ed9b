// The system-wide shortcut Ctrl+Shift+K, grabbed on X11.
#pragma once

#include <memory>

#include "common/result.hpp"
#include "shell/main_window.hpp"

namespace ulvo::shell {

// Main thread only, once: binds Ctrl+Shift+K to toggle_main_window for the life of the process.
// The error text is the fatal message's description.
Result<void> register_global_shortcut(std::shared_ptr<MainWindow> window);

} // namespace ulvo::shell
