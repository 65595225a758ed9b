// The native open and save dialogs, reached through the application's Dialogs port.
#pragma once

#include <optional>
#include <string>

#include "common/ports.hpp"
#include "common/result.hpp"

namespace ulvo::workspace {

// Not on the main thread: both block until the user has answered. The chosen path, or
// nullopt when the user cancelled; the save dialog neither creates nor writes the file.
Result<std::optional<std::string>> open_file_dialog(AppHandle& app);
Result<std::optional<std::string>> save_file_dialog(AppHandle& app, std::string suggestedName);

} // namespace ulvo::workspace
