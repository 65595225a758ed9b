// The one reader of HOME, and the places built from it.
#include "common/user_places.hpp"

#include <cstdlib>

#include "common/app_identity.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"

namespace ulvo {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    // Copied at once, because a later change to the environment may invalidate the pointer from
    // getenv.
    return std::string(value);
}

std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value) {
    // An empty or relative value counts as unset, so a relative XDG_CONFIG_HOME makes config_dir
    // fall back to HOME.
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

} // namespace

UserEnvironment UserEnvironment::from_process() {
    return {variable("HOME"), variable("XDG_CONFIG_HOME")};
}

std::optional<std::filesystem::path> absolute_home(const UserEnvironment& env) {
    return absolute(env.home);
}

std::optional<std::filesystem::path> config_dir(const UserEnvironment& env) {
    if (auto xdg = absolute(env.xdg_config_home)) return *xdg / k_bundle_identifier;
    if (auto home = absolute(env.home)) return *home / ".config" / k_bundle_identifier;
    return std::nullopt;
}

std::filesystem::path ecosystem_dir(const UserEnvironment& env) {
    // HOME need not be absolute here, unlike in config_dir: an empty one gives the relative
    // ".ulvo/ecosystem".
    const std::filesystem::path base =
        env.home && is_valid_utf8(*env.home) ? std::filesystem::path(*env.home) : ".";
    return base / ".ulvo" / "ecosystem";
}

std::string platform_root(const UserEnvironment& env) {
    const std::string_view home =
        env.home && is_valid_utf8(*env.home) ? std::string_view(*env.home) : std::string_view();
    // Joined as text, not as a path, so a trailing slash in HOME is kept: "/srv/" gives
    // "/srv//Documents/...". With no usable HOME the result starts at "/Documents".
    return fill("{}/Documents/ULVO/Vexil/ulvo-platform", home);
}

} // namespace ulvo
