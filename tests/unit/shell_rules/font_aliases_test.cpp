// The application's font configuration, read by the font configuration library itself: the
// names take the given family first, everything else still follows the included configuration.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "shell_rules/font_aliases.hpp"
#include "support/temp_dir.hpp"

namespace ulvo::shell_rules {
namespace {

struct ConfigFree {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

// The desktop's configuration as our file includes it: one rule of its own, so that a test sees
// whether it was read.
constexpr const char* k_desktop_config = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>desktop-generic</family><prefer><family>Desktop Face</family></prefer></alias>
</fontconfig>
)";

class FontAliasConfig : public testing::Test {
  protected:
    void SetUp() override { std::ofstream(m_dir / "desktop.conf") << k_desktop_config; }

    // Loads `text` into a configuration of its own (never the process's).
    std::unique_ptr<FcConfig, ConfigFree> load(const std::string& text) {
        std::unique_ptr<FcConfig, ConfigFree> config(FcConfigCreate());
        const bool parsed =
            FcConfigParseAndLoadFromMemory(
                config.get(), reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue) == FcTrue;
        EXPECT_TRUE(parsed) << text;
        return config;
    }

    // The families a lookup of `family` asks for, in order, after the configuration's rules.
    static std::vector<std::string> families_for(FcConfig* config, const std::string& family) {
        const std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.c_str()));
        FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
        std::vector<std::string> families;
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(pattern.get(), FC_FAMILY, i, &name) == FcResultMatch;
             ++i) {
            families.emplace_back(reinterpret_cast<const char*>(name));
        }
        return families;
    }

    std::string desktop_config() const { return (m_dir / "desktop.conf").string(); }

    test::TempDir m_dir;
};

TEST_F(FontAliasConfig, EachNameTakesTheFamilyFirstAndTheDesktopRulesStay) {
    const auto config =
        load(font_alias_config(desktop_config(), "DejaVu Sans", k_other_platforms_ui_fonts));
    for (const std::string_view name : k_other_platforms_ui_fonts) {
        const std::vector<std::string> families = families_for(config.get(), std::string(name));
        ASSERT_GE(families.size(), 2U) << name;
        EXPECT_EQ(families[0], "DejaVu Sans") << name;
        EXPECT_EQ(families[1], name);
    }
    // A name that is not one of them is left to the desktop's rules, which were read.
    EXPECT_EQ(families_for(config.get(), "Helvetica"), std::vector<std::string>{"Helvetica"});
    EXPECT_EQ(families_for(config.get(), "desktop-generic").at(0), "Desktop Face");
}

TEST_F(FontAliasConfig, OnlyTheGivenNamesAreBound) {
    const std::string_view names[] = {"Segoe UI"};
    const auto config = load(font_alias_config(desktop_config(), "Noto Sans", names));
    EXPECT_EQ(families_for(config.get(), "Segoe UI").at(0), "Noto Sans");
    EXPECT_EQ(families_for(config.get(), "-apple-system"),
              std::vector<std::string>{"-apple-system"});
}

// A family or a path with the characters markup gives a meaning to is still read as written.
TEST_F(FontAliasConfig, MarkupCharactersInTheFamilyAndThePath) {
    const auto odd_dir = m_dir / "a&b<c>";
    std::filesystem::create_directories(odd_dir);
    std::ofstream(odd_dir / "desktop.conf") << k_desktop_config;
    const std::string family = "Sans & <Serif>";
    const auto config = load(
        font_alias_config((odd_dir / "desktop.conf").string(), family, k_other_platforms_ui_fonts));
    EXPECT_EQ(families_for(config.get(), "Roboto").at(0), family);
    EXPECT_EQ(families_for(config.get(), "desktop-generic").at(0), "Desktop Face");
}

// A desktop configuration that has gone (a changed system) leaves ours readable.
TEST_F(FontAliasConfig, AMissingDesktopConfigurationIsNoError) {
    const auto config = load(font_alias_config((m_dir / "gone.conf").string(), "DejaVu Sans",
                                               k_other_platforms_ui_fonts));
    EXPECT_EQ(families_for(config.get(), "BlinkMacSystemFont").at(0), "DejaVu Sans");
}

} // namespace
} // namespace ulvo::shell_rules
