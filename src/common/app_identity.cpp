// Where the application's per-user configuration lives on this platform.
#include "common/app_identity.hpp"

#include <cstdlib>

namespace ulvo {

std::optional<std::filesystem::path> platform_config_dir() {
    const auto absolute_from = [](const char* name) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(name);
        // An empty value fails too, its first character being the terminator, so it counts as
        // unset.
        if (value == nullptr || value[0] != '/') return std::nullopt;
        return std::filesystem::path(value);
    };
    if (auto xdg = absolute_from("XDG_CONFIG_HOME")) return *xdg / k_bundle_identifier;
    if (auto home = absolute_from("HOME")) return *home / ".config" / k_bundle_identifier;
    return std::nullopt;
}

} // namespace ulvo
