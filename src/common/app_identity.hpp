// Fixed identity of the application. The bundle identifier names the configuration
// directory, so it never changes once released.
#pragma once

#include <string_view>

#include "common/version.hpp"

namespace ulvo {

inline constexpr std::string_view k_product_name = "ULVO Vexil";
inline constexpr std::string_view k_bundle_identifier = "com.ulvo.vexil";

} // namespace ulvo
