// Fixed identity of the application. The bundle identifier names the configuration
// directory, so it never changes once released.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/version.hpp"

namespace ulvo {

inline constexpr std::string_view k_product_name = "ULVO Vexil";
inline constexpr std::string_view k_bundle_identifier = "com.ulvo.vexil";

// $XDG_CONFIG_HOME, else $HOME/.config, joined with the bundle identifier; nullopt when
// neither variable gives an absolute directory.
std::optional<std::filesystem::path> platform_config_dir();

} // namespace ulvo
