// Start-up in the product's order: menu bar, tray, handlers, window, setup step, loop.
#include "shell/desktop_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/app_identity.hpp"
#include "shell/main_thread.hpp"
#include "shell/menu_bar.hpp"

namespace ulvo::shell {
namespace {

// The web-view shell's name opens the start-up failure message.
constexpr const char* k_shell_name = "WebKitGTK";

[[noreturn]] void fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

bool env_flag(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

} // namespace

std::optional<std::filesystem::path> DesktopApp::config_dir() const {
    return platform_config_dir();
}

int run_application(int argc, char** argv, std::shared_ptr<AppHandle> app,
                    CommandHandler commands) {
    mark_main_thread();
    if (!gtk_init_check(&argc, &argv)) {
        fatal(std::string(k_shell_name) +
              " 애플리케이션 실행 중 오류 발생: cannot open the display");
    }
    WindowOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    }
    options.trace = env_flag("ULVO_TRACE");
    options.page_console = env_flag("ULVO_PAGE_CONSOLE");

    // The handlers reach the window through this slot: menu bar and tray exist before it.
    auto window_slot = std::make_shared<std::shared_ptr<MainWindow>>();
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    GtkWidget* menu_bar =
        build_menu_bar(accelerators, {[window_slot](std::string_view id) {
                                          if (*window_slot) handle_menu_event(id, **window_slot);
                                      },
                                      [window_slot](NativeAction action) {
                                          if (*window_slot)
                                              perform_native_action(action, **window_slot);
                                      }});
    if (auto tray = build_tray([window_slot](std::string_view id) {
            if (*window_slot) handle_tray_event(id, **window_slot);
        });
        !tray) {
        fatal(tray.error());
    }

    auto window = MainWindow::create(menu_bar, accelerators, options);
    g_object_unref(accelerators); // the window holds it
    *window_slot = window;
    install_page_bridge(window, std::move(app), std::move(commands), options.trace);
    window->load_start_page();
    window->show();

    if (auto shortcut = register_global_shortcut(window); !shortcut) {
        fatal("전역 단축키 등록 실패: " + shortcut.error());
    }

    gtk_main();
    // Workers may still be inside handlers: end without running destructors under their feet.
    std::fflush(nullptr);
    std::_Exit(exit_status());
}

} // namespace ulvo::shell
