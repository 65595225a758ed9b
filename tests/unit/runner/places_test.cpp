// The runner's places: the build-time root, the platform root under HOME, the working parent
// directory and the launcher lookup.
#include <gtest/gtest.h>

#include <fstream>

#include "runner/places.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace ulvo::runner {
namespace {

namespace fs = std::filesystem;

// Checks how the runner finds its directories and its launcher script. The roots come from a given
// source directory or from HOME, while the working parent and the launcher depend on the current
// directory, so those tests change the environment or the directory before they call. Lookups that
// can fail are also checked for their exact error text.
TEST(BuildTimeRoot, IsTheParentOfTheApplicationSourceDirectory) {
    EXPECT_EQ(*platform_root_of("/opt/ulvo-platform/desktop"), "/opt/ulvo-platform");
    // A trailing slash must not count as an extra, empty level, which would make the desktop
    // directory its own parent.
    EXPECT_EQ(*platform_root_of("/opt/ulvo-platform/desktop/"), "/opt/ulvo-platform");
    EXPECT_EQ(*platform_root_of("/desktop"), "/");
    // Neither the root nor an empty path has a parent to return, so both give an error.
    for (const char* no_parent : {"/", ""}) {
        const auto root = platform_root_of(no_parent);
        ASSERT_FALSE(root) << no_parent;
        EXPECT_EQ(root.error(), "프로젝트 루트 찾기 실패");
    }
    EXPECT_EQ(entry_script("/opt/p"), "/opt/p/src/cli/main.py");
    ASSERT_TRUE(build_time_platform_root());
    EXPECT_EQ(*build_time_platform_root(), app_source_dir().parent_path());
}

TEST(PlatformRoot, FollowsHomeAndStandsTheEmptyTextInForAMissingOne) {
    {
        test::ScopedEnv home("HOME", "/home/사용자");
        EXPECT_EQ(platform_root(), "/home/사용자/Documents/ULVO/Vexil/ulvo-platform");
    }
    {
        test::ScopedEnv home("HOME", std::nullopt);
        EXPECT_EQ(platform_root(), "/Documents/ULVO/Vexil/ulvo-platform");
    }
    {
        // A HOME that is not valid UTF-8 is treated like a missing one: the path starts at
        // /Documents.
        test::ScopedEnv home("HOME", "/home/\xFF");
        EXPECT_EQ(platform_root(), "/Documents/ULVO/Vexil/ulvo-platform");
    }
}

TEST(WorkingParent, IsTheParentOfTheCurrentDirectoryOrDotAtTheRoot) {
    test::TempDir dir;
    fs::create_directories(dir / "app");
    {
        test::ScopedWorkingDir cwd(dir / "app");
        // The temporary path may itself run through a link, so the expected side is made canonical
        // before the comparison.
        EXPECT_EQ(working_parent_dir(), fs::canonical(dir.path()));
    }
    {
        test::ScopedWorkingDir cwd("/");
        EXPECT_EQ(working_parent_dir(), ".");
    }
}

// Builds a three-level tree in which each test places ulvo.sh entries. lookup() enters app first
// because find_launcher takes no arguments and searches relative to the current directory.
class LauncherLookup : public testing::Test {
  protected:
    test::TempDir dir;
    // The application runs in a/b/c: "../" is a/b, "../../" is a.
    fs::path app = dir / "a" / "b" / "c";

    void SetUp() override { fs::create_directories(app); }
    static void script_at(const fs::path& path) { std::ofstream(path) << "echo hi\n"; }
    Result<fs::path> lookup() {
        test::ScopedWorkingDir cwd(app);
        return find_launcher();
    }
};

// Scripts are added from lowest to highest priority and none is removed, so each new one must win
// over those already there: grandparent, then current, then parent.
TEST_F(LauncherLookup, TakesTheFirstOfParentCurrentAndGrandparent) {
    const fs::path a = fs::canonical(dir / "a");
    script_at(a / "ulvo.sh");
    EXPECT_EQ(*lookup(), a / "ulvo.sh");
    script_at(app / "ulvo.sh");
    EXPECT_EQ(*lookup(), a / "b" / "c" / "ulvo.sh");
    script_at(app.parent_path() / "ulvo.sh");
    EXPECT_EQ(*lookup(), a / "b" / "ulvo.sh");
}

TEST_F(LauncherLookup, ResolvesLinksCountsDirectoriesAndSkipsDanglingLinks) {
    const fs::path a = fs::canonical(dir / "a");
    script_at(a / "real.sh");
    fs::create_symlink(a / "real.sh", app.parent_path() / "ulvo.sh");
    // The answer is the link's target, not the path of the link in the parent directory.
    EXPECT_EQ(*lookup(), a / "real.sh");

    fs::remove(app.parent_path() / "ulvo.sh");
    // The parent has the highest priority, so getting the current directory's script proves that
    // the dangling link was passed over.
    fs::create_symlink(a / "missing.sh", app.parent_path() / "ulvo.sh");
    script_at(app / "ulvo.sh");
    EXPECT_EQ(*lookup(), a / "b" / "c" / "ulvo.sh") << "a dangling link counts as missing";

    fs::remove(app.parent_path() / "ulvo.sh");
    fs::create_directory(app.parent_path() / "ulvo.sh");
    EXPECT_EQ(*lookup(), a / "b" / "ulvo.sh") << "any kind of entry counts";
}

TEST_F(LauncherLookup, NoneFound) {
    const auto launcher = lookup();
    ASSERT_FALSE(launcher);
    EXPECT_EQ(launcher.error(), "ULVO 실행 스크립트(ulvo.sh)를 찾을 수 없습니다.");
}

} // namespace
} // namespace ulvo::runner
