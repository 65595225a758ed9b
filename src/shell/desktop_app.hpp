// The application on the desktop: its AppHandle and its start-up and main loop.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "common/ports.hpp"
#include "common/prefetched_credentials.hpp"
#include "common/user_places.hpp"
#include "shell/dialogs.hpp"
#include "shell/page_bridge.hpp"
#include "shell/secret_credentials.hpp"

namespace ulvo::shell {

class DesktopApp final : public AppHandle {
  public:
    // Main thread only, once at start: HOME and the places derived from it are taken here.
    explicit DesktopApp(UserEnvironment environment);

    // Any thread.
    std::optional<std::filesystem::path> config_dir() const override { return m_config_dir; }
    Dialogs& dialogs() override { return m_dialogs; }
    Credentials& credentials() override { return m_credentials; }
    const UserEnvironment& environment() const { return m_environment; }
    // Any thread; once this process is the one that shows the window. The page asks for the
    // login token as soon as it runs: the keyring's answer is on its way by then.
    void look_up_token_ahead();

  private:
    UserEnvironment m_environment;
    std::optional<std::filesystem::path> m_config_dir;
    GtkDialogs m_dialogs;
    PrefetchedCredentials m_credentials{std::make_shared<SecretCredentials>()};
};

// Main thread only; the event loop is created on this thread. Starts the application (menu bar,
// tray, window "main" with the embedded page, command handler, global shortcut) and runs the
// loop. Returns only when the loop ends, with the exit status; start-up failures end the
// process with a fatal message instead. `--automation` lets WebKit's WebDriver drive the view.
int run_application(int argc, char** argv, std::shared_ptr<DesktopApp> app,
                    CommandHandler commands);

} // namespace ulvo::shell
