// ulvo-vexil: builds the ports, hands the shell the command bridge, runs the loop.
//
//   ulvo-vexil [--automation]    --automation: WebKit's WebDriver may drive the window
#include <memory>

#include "bridge/dispatch.hpp"
#include "shell/desktop_app.hpp"

int main(int argc, char** argv) {
    // HOME and the places derived from it are taken once, here.
    auto app = std::make_shared<ulvo::shell::DesktopApp>(ulvo::UserEnvironment::from_process());
    return ulvo::shell::run_application(argc, argv, std::move(app), ulvo::bridge::dispatch_command);
}
