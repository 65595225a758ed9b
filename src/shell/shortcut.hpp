// The system-wide shortcut Ctrl+Shift+K: grabbed on the X server, or bound through the desktop
// portal in a Wayland session.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/result.hpp"
#include "shell/main_window.hpp"
#include "shell_rules/shortcut_route.hpp"

namespace ulvo::shell {

// Main thread only, once, after GTK opened its display: binds Ctrl+Shift+K to
// toggle_main_window for the life of the process, the way the session offers. The error text is
// the fatal message's description. The portal answers later: a failure it reports reaches
// `late_failure` (on the main thread), with the same kind of text.
Result<void> register_global_shortcut(std::shared_ptr<MainWindow> window,
                                      const shell_rules::SessionFacts& facts,
                                      const shell_rules::PortalProbe& portal_offers_shortcuts,
                                      std::function<void(const std::string&)> late_failure);

} // namespace ulvo::shell
