// Start-up in the product's order: menu bar, handlers, window, setup step, loop. What the first
// paint does not need (the window icon, the tray icon file and the tray) is prepared on a
// thread of its own and put in place from the main loop.
#include "shell/desktop_app.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <variant>

#include "assets/app_tables.hpp"
#include "common/app_identity.hpp"
#include "common/text_format.hpp"
#include "shell/ending.hpp"
#include "shell/font_aliases.hpp"
#include "shell/glib_handles.hpp"
#include "shell/main_thread.hpp"
#include "shell/menu_bar.hpp"
#include "shell/portal_shortcut.hpp"
#include "shell/shortcut.hpp"
#include "shell/single_instance.hpp"
#include "shell/tray.hpp"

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

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Where GDK would find a compositor: WAYLAND_DISPLAY, else the default socket it tries too.
bool wayland_compositor_reachable() {
    if (env_set("WAYLAND_DISPLAY") || env_set("WAYLAND_SOCKET")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime != nullptr && runtime[0] != '\0' &&
           std::filesystem::exists(std::filesystem::path(runtime) / "wayland-0", ec);
}

shell_rules::SessionFacts session_facts() {
    shell_rules::SessionFacts facts;
    facts.wayland_session = wayland_compositor_reachable();
    facts.x_server = env_set("DISPLAY");
    facts.backend_chosen = env_set("GDK_BACKEND");
    return facts;
}

// The portal is asked once, and only where its answer decides something.
shell_rules::PortalProbe portal_probe() {
    auto answer = std::make_shared<std::optional<bool>>();
    return [answer] {
        if (!*answer) *answer = portal_offers_global_shortcuts();
        return **answer;
    };
}

std::filesystem::path user_dir(const char* base) {
    return std::filesystem::path(base) / k_bundle_identifier;
}

ViewPlaces view_places() {
    ViewPlaces places;
    places.data_dir = user_dir(g_get_user_data_dir());
    places.cache_dir = user_dir(g_get_user_cache_dir());
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    places.download_dir = downloads != nullptr
                              ? std::filesystem::path(downloads)
                              : std::filesystem::path(g_get_home_dir()) / "Downloads";
    return places;
}

GRef<GdkPixbuf> decode_logo() {
    const assets::EmbeddedFile* logo = assets::web_files.find("/logo.png");
    if (logo == nullptr) return {};
    auto bytes = assets::decompress(*logo);
    if (!bytes) return {};
    auto loader = GRef<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes->data()),
                                bytes->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr);
    return written ? GRef<GdkPixbuf>::share(gdk_pixbuf_loader_get_pixbuf(loader.get()))
                   : GRef<GdkPixbuf>();
}

// Decoding the icon and writing the tray's icon file happen off the main thread; the window
// icon and the tray are put in place on it afterwards. A tray that cannot be made is fatal.
void prepare_icons_and_tray(std::shared_ptr<MainWindow> window, std::filesystem::path cache_dir) {
    std::thread([window = std::move(window), cache_dir = std::move(cache_dir)]() mutable {
        GRef<GdkPixbuf> icon = decode_logo();
        std::optional<std::filesystem::path> icon_dir = write_tray_icon(cache_dir);
        run_on_main([window, icon, icon_dir] {
            if (icon) window->set_icon(icon.get());
            auto tray = build_tray(
                [window](std::string_view id) { handle_tray_event(id, *window); }, icon_dir);
            if (!tray) fatal(tray.error());
        });
    }).detach();
}

} // namespace

DesktopApp::DesktopApp(UserEnvironment environment)
    : m_environment(std::move(environment)), m_config_dir(ulvo::config_dir(m_environment)) {}

void DesktopApp::look_up_token_ahead() {
    // The account under which the page keeps the backend's login token
    // (web/src/backend/token_store.js).
    m_credentials.look_up_ahead("auth_token");
}

int run_application(int argc, char** argv, std::shared_ptr<DesktopApp> app,
                    CommandHandler commands) {
    mark_main_thread();
    // One instance per data folder: a second one, on this display or another with the same
    // HOME, would rewrite the history from its own memory. It shows the first one's window
    // instead, before it touches the display or the shortcut.
    const ViewPlaces places = view_places();
    auto instance = claim_data_folder(places.data_dir);
    if (const auto* other = std::get_if<AnotherInstance>(&instance)) {
        std::fprintf(stderr, "%s\n", other->message.c_str());
        std::fflush(nullptr);
        std::_Exit(other->exit_status);
    }
    const shell_rules::SessionFacts session = session_facts();
    const shell_rules::PortalProbe portal = portal_probe();
    if (shell_rules::keep_gdk_on_x11(session, portal)) gdk_set_allowed_backends("x11");
    forget_inherited_font_config(places.cache_dir);
    // Reading the font configuration takes milliseconds: done while GTK starts.
    auto font_config = std::async(std::launch::async, write_font_config, places.cache_dir);
    if (!gtk_init_check(&argc, &argv)) {
        fatal(fill("{} 애플리케이션 실행 중 오류 발생: cannot open the display", k_shell_name));
    }
    WindowOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    }
    options.trace = env_flag("ULVO_TRACE");
    options.page_console = env_flag("ULVO_PAGE_CONSOLE");

    // The menu handlers reach the window through this slot: the menu bar exists before it.
    auto window_slot = std::make_shared<std::shared_ptr<MainWindow>>();
    const auto accelerators = GRef<GtkAccelGroup>::adopt(gtk_accel_group_new());
    GtkWidget* menu_bar =
        build_menu_bar(accelerators.get(), {[window_slot](std::string_view id) {
                                                if (*window_slot)
                                                    handle_menu_event(id, **window_slot);
                                            },
                                            [window_slot](shell_rules::NativeAction action) {
                                                if (*window_slot)
                                                    perform_native_action(action, **window_slot);
                                            }});

    if (const std::optional<std::filesystem::path> config = font_config.get())
        use_font_config(*config);
    auto window = MainWindow::create(menu_bar, accelerators.get(), options, places);
    *window_slot = window;
    app->look_up_token_ahead();
    std::optional<std::filesystem::path> home = absolute_home(app->environment());
    install_page_bridge(window, std::move(app), std::move(commands), std::move(home),
                        options.trace);
    window->load_start_page();
    window->show();
    prepare_icons_and_tray(window, places.cache_dir);
    std::get<InstanceLock>(instance).serve([window](const std::string& activation_token) {
        window->show_and_focus(GDK_CURRENT_TIME, activation_token);
    });

    const auto shortcut_failed = [](const std::string& why) {
        fatal(fill("전역 단축키 등록 실패: {}", why));
    };
    if (auto shortcut = register_global_shortcut(window, session, portal, shortcut_failed);
        !shortcut) {
        shortcut_failed(shortcut.error());
    }

    gtk_main();
    end_process();
}

} // namespace ulvo::shell
