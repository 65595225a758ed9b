// What the page's font names mean on this desktop. The page's body asks for the system font by
// the names other platforms give theirs (macOS, Windows, Android) before the generic ones; none
// of them is a Linux font, so WebKit asked the font configuration for each of them, for every
// size and weight the page shows, before it reached a font it had: tens of milliseconds of the
// first layout. A font configuration of the application's own says that each of those names
// this desktop has no font for means the desktop's own sans-serif font.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ulvo::shell_rules {

// The other platforms' names of their interface font, as the page's style sheet lists them
// (web/src/app/app.css, body).
inline constexpr std::string_view k_other_platforms_ui_fonts[] = {
    "-apple-system", "BlinkMacSystemFont", "Segoe UI", "Roboto"};

// Any thread. A font configuration that takes everything from `included_config` (the
// configuration the desktop would use), so the desktop's own rules and the user's still decide
// every other font, and binds each of `names` to `family` as the same font.
std::string font_alias_config(std::string_view included_config, std::string_view family,
                              std::span<const std::string_view> names);

} // namespace ulvo::shell_rules
