// HOME and the per-user places derived from it. The environment is read in one place
// (UserEnvironment::from_process); the path functions are pure and create nothing: the folders
// are made where the workspace resolves them for its files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ulvo {

struct UserEnvironment {
    std::optional<std::string> home;            // $HOME as set
    std::optional<std::string> xdg_config_home; // $XDG_CONFIG_HOME as set

    // Any thread. The variables as the process has them now.
    static UserEnvironment from_process();
};

// HOME when it names an absolute directory.
std::optional<std::filesystem::path> absolute_home(const UserEnvironment& env);

// $XDG_CONFIG_HOME, else $HOME/.config, joined with the bundle identifier; nullopt when neither
// gives an absolute directory.
std::optional<std::filesystem::path> config_dir(const UserEnvironment& env);

// HOME/.ulvo/ecosystem; the current directory stands in for a HOME that is unset or not UTF-8.
std::filesystem::path ecosystem_dir(const UserEnvironment& env);

// HOME followed by "/Documents/ULVO/Vexil/ulvo-platform"; the empty text stands in for a HOME
// that is unset or not UTF-8.
std::string platform_root(const UserEnvironment& env);

} // namespace ulvo
