// The global shortcut on keybinder: hides the main window, or shows and focuses it.
#include "shell/shortcut.hpp"

#include <keybinder.h>

namespace ulvo::shell {
namespace {

void toggle_main_window(const char*, void* data) {
    auto& window = *static_cast<std::shared_ptr<MainWindow>*>(data);
    if (window->visible())
        window->hide();
    else
        window->show_and_focus(keybinder_get_current_event_time());
}

} // namespace

Result<void> register_global_shortcut(std::shared_ptr<MainWindow> window) {
    keybinder_init();
    // Cooked accelerators never match Ctrl+Shift+K: the shifted keyval differs.
    keybinder_set_use_cooked_accelerators(FALSE);
    // Held for the life of the process: the shortcut is never unregistered.
    auto* held = new std::shared_ptr<MainWindow>(std::move(window));
    if (!keybinder_bind("<Ctrl><Shift>K", toggle_main_window, held)) {
        delete held;
        return Error{"Ctrl+Shift+K could not be grabbed (another application may hold it)"};
    }
    return {};
}

} // namespace ulvo::shell
