// Test entry: every test binary runs with HOME and the working directory in a private
// temporary folder, so nothing can reach the real home directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "support/temp_dir.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ulvo::test::TempDir sandbox;
    std::filesystem::create_directories(sandbox / "home");
    std::filesystem::create_directories(sandbox / "work");
    ::setenv("HOME", (sandbox / "home").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    if (::chdir((sandbox / "work").c_str()) != 0) return 2;
    return RUN_ALL_TESTS();
}
