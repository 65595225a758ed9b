// The per-user places as pure functions of HOME and XDG_CONFIG_HOME.
#include <gtest/gtest.h>

#include "common/user_places.hpp"
#include "support/case_name.hpp"

namespace ulvo {
namespace {

// The first two optionals are the environment, where nullopt means unset; the remaining fields are
// the four expected places.
struct PlacesCase {
    const char* name;
    std::optional<std::string> home;
    std::optional<std::string> xdg_config_home;
    std::optional<std::string> absolute_home;
    std::optional<std::string> config_dir;
    std::string ecosystem_dir;
    std::string platform_root;
    friend void PrintTo(const PlacesCase& c, std::ostream* os) { *os << c.name; }
};

class Places : public testing::TestWithParam<PlacesCase> {};

TEST_P(Places, FollowHomeWithTheirOwnStandIns) {
    const PlacesCase& c = GetParam();
    // The variables are passed in as values, so the cases neither read nor change the environment
    // of the test process.
    const UserEnvironment env{c.home, c.xdg_config_home};
    // Compared as text because path equality works by component and would let a doubled slash
    // pass.
    const auto as_text = [](const std::optional<std::filesystem::path>& path) {
        return path ? std::optional<std::string>(path->string()) : std::nullopt;
    };
    EXPECT_EQ(as_text(absolute_home(env)), c.absolute_home);
    EXPECT_EQ(as_text(config_dir(env)), c.config_dir);
    EXPECT_EQ(ecosystem_dir(env).string(), c.ecosystem_dir);
    EXPECT_EQ(platform_root(env), c.platform_root);
}

// The four places treat a bad HOME differently. Empty or relative, it gives no absolute home and
// no config directory, but the other two still build on it: "rel" becomes "rel/.ulvo/ecosystem".
// Unset gives "./.ulvo/ecosystem", while empty gives ".ulvo/ecosystem" without the dot. A HOME
// that is not UTF-8 keeps its bytes in the first two places and counts as unset in the last two. A
// relative XDG_CONFIG_HOME is passed over in favour of HOME.
INSTANTIATE_TEST_SUITE_P(
    Cases, Places,
    testing::Values(PlacesCase{"home", "/home/사용자", std::nullopt, "/home/사용자",
                               "/home/사용자/.config/com.ulvo.vexil",
                               "/home/사용자/.ulvo/ecosystem",
                               "/home/사용자/Documents/ULVO/Vexil/ulvo-platform"},
                    PlacesCase{"xdg_config_first", "/h", "/cfg", "/h", "/cfg/com.ulvo.vexil",
                               "/h/.ulvo/ecosystem", "/h/Documents/ULVO/Vexil/ulvo-platform"},
                    PlacesCase{"relative_xdg_ignored", "/h", "cfg", "/h",
                               "/h/.config/com.ulvo.vexil", "/h/.ulvo/ecosystem",
                               "/h/Documents/ULVO/Vexil/ulvo-platform"},
                    PlacesCase{"unset", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               "./.ulvo/ecosystem", "/Documents/ULVO/Vexil/ulvo-platform"},
                    PlacesCase{"empty", "", std::nullopt, std::nullopt, std::nullopt,
                               ".ulvo/ecosystem", "/Documents/ULVO/Vexil/ulvo-platform"},
                    PlacesCase{"relative", "rel", std::nullopt, std::nullopt, std::nullopt,
                               "rel/.ulvo/ecosystem", "rel/Documents/ULVO/Vexil/ulvo-platform"},
                    PlacesCase{"not_utf8", "/home/\xFF", std::nullopt, "/home/\xFF",
                               "/home/\xFF/.config/com.ulvo.vexil", "./.ulvo/ecosystem",
                               "/Documents/ULVO/Vexil/ulvo-platform"}),
    test::CaseName{});

} // namespace
} // namespace ulvo
