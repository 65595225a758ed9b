// The application on the desktop: its AppHandle and its start-up and main loop.
#pragma once

#include <memory>

#include "common/ports.hpp"
#include "shell/dialogs.hpp"
#include "shell/page_bridge.hpp"
#include "shell/secret_credentials.hpp"

namespace ulvo::shell {

class DesktopApp final : public AppHandle {
  public:
    // Any thread.
    std::optional<std::filesystem::path> config_dir() const override;
    Dialogs& dialogs() override { return m_dialogs; }
    Credentials& credentials() override { return m_credentials; }

  private:
    GtkDialogs m_dialogs;
    SecretCredentials m_credentials;
};

// Main thread only; the event loop is created on this thread. Starts the application (menu bar,
// tray, window "main" with the embedded page, command handler, global shortcut) and runs the
// loop. Returns only when the loop ends, with the exit status; start-up failures end the
// process with a fatal message instead. `--automation` lets WebKit's WebDriver drive the view.
int run_application(int argc, char** argv, std::shared_ptr<AppHandle> app, CommandHandler commands);

} // namespace ulvo::shell
