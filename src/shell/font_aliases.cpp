// The application's font configuration: the names this desktop has no font for, its sans-serif
// font, the file, and its name in the environment.
#include "shell/font_aliases.hpp"

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/files.hpp"
#include "shell/glib_handles.hpp"
#include "shell_rules/font_aliases.hpp"

namespace ulvo::shell {
namespace {

constexpr const char* k_config_variable = "FONTCONFIG_FILE";

using FcPatternPtr = Unique<FcPattern, FcPatternDestroy>;
using FcTextPtr = Unique<FcChar8, FcStrFree>;

std::filesystem::path config_path(const std::filesystem::path& cache_dir) {
    return cache_dir / "fonts.conf";
}

// The family of the font the configuration gives for `family`, as WebKit's lookup finds it.
std::optional<std::string> matched_family(std::string_view family) {
    const std::string name(family);
    const FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    FcChar8* matched = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(matched));
}

// The names this desktop has no font of that name for (a Roboto that is installed stays Roboto).
std::vector<std::string_view> names_without_font() {
    std::vector<std::string_view> missing;
    for (const std::string_view name : shell_rules::k_other_platforms_ui_fonts) {
        const std::optional<std::string> family = matched_family(name);
        if (!family || g_ascii_strcasecmp(family->c_str(), std::string(name).c_str()) != 0)
            missing.push_back(name);
    }
    return missing;
}

} // namespace

void forget_inherited_font_config(const std::filesystem::path& cache_dir) {
    const char* inherited = g_getenv(k_config_variable);
    if (inherited == nullptr) return;
    const std::filesystem::path ours = config_path(cache_dir);
    std::error_code ec;
    // The same file, or its name when it is gone (a cleared cache).
    if (std::filesystem::equivalent(inherited, ours, ec) ||
        std::filesystem::path(inherited).lexically_normal() == ours.lexically_normal())
        g_unsetenv(k_config_variable);
}

std::optional<std::filesystem::path> write_font_config(const std::filesystem::path& cache_dir) {
    const std::vector<std::string_view> names = names_without_font();
    if (names.empty()) return std::nullopt;
    const std::optional<std::string> family = matched_family("sans-serif");
    const FcTextPtr desktop_config(FcConfigGetFilename(nullptr, nullptr));
    if (!family || !desktop_config) return std::nullopt;

    const std::string content = shell_rules::font_alias_config(
        reinterpret_cast<const char*>(desktop_config.get()), *family, names);
    std::filesystem::path path = config_path(cache_dir);
    // Only read on an ordinary start: the write syncs the disk.
    const Result<std::string> current = read_file_bytes(path);
    if (!current || *current != content) {
        ensure_directory(cache_dir);
        if (!write_file_atomic(path, content)) return std::nullopt;
    }
    return path;
}

void use_font_config(const std::filesystem::path& config) {
    g_setenv(k_config_variable, config.c_str(), TRUE);
}

} // namespace ulvo::shell
