// The tray: a StatusNotifier item with the two-item menu, and its handler.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "common/result.hpp"
#include "shell/main_window.hpp"

namespace ulvo::shell {

// Any thread; blocking (it writes a file). The folder holding the tray icon "ulvo-vexil.png",
// the embedded logo written once into `cache_dir`/icons; nullopt when it cannot be written.
std::optional<std::filesystem::path> write_tray_icon(const std::filesystem::path& cache_dir);

// Main thread only. The tray with its two items; `on_item` is handle_tray_event. Without an
// icon folder the desktop's generic application icon stands in. Without a StatusNotifier host
// the library falls back to an invisible legacy icon, silently.
Result<void> build_tray(std::function<void(std::string_view item_id)> on_item,
                        const std::optional<std::filesystem::path>& icon_dir);

// Main thread only. "show": show and focus the main window; "quit": end the process at once with
// status 0; other ids: nothing.
void handle_tray_event(std::string_view item_id, MainWindow& window);

} // namespace ulvo::shell
