// xdg-open, started detached: its exit does not concern us.
#include "shell/desktop_open.hpp"

#include <glib.h>

#include <string>

#include "common/text_format.hpp"
#include "shell/glib_handles.hpp"
#include "shell_rules/page_policy.hpp"

namespace ulvo::shell {

// Checks the address against the shell-open rule, then starts xdg-open with it as a single
// argument, with no shell to interpret it. Success means only that the program was started.
Result<void> open_external(std::string_view url) {
    if (!shell_rules::shell_open_allowed(url))
        return Error{fill("shell open refused by the URL rule: {}", url)};
    std::string target(url);
    // An array, because argv takes pointers to non-const characters.
    char program[] = "xdg-open";
    char* argv[] = {program, target.data(), nullptr};
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                       &error)) {
        return Error{fill("xdg-open: {}", error_text(error))};
    }
    return {};
}

} // namespace ulvo::shell
