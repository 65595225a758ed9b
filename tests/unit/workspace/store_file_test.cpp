// Keeping an unusable store file aside: the name it gets and what is never moved.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.hpp"
#include "support/temp_dir.hpp"
#include "workspace/store_file.hpp"

namespace ulvo::workspace {
namespace {

namespace fs = std::filesystem;

// 2025-01-01T00:00:00Z.
const auto k_new_year = std::chrono::system_clock::from_time_t(1'735'689'600);

TEST(KeepAside, NameIsTheUtcTimeWithACounterWhenTaken) {
    test::TempDir dir;
    const fs::path store = dir / "apps.json";
    const std::string stamp = "apps.json.unreadable-20250101T000000Z";
    // The time is the same in each round, so the names collide on purpose: the first file gets the
    // bare stamp and the next ones -2 and -3.
    const std::pair<std::string, std::string> rounds[] = {
        {"first", stamp}, {"second", stamp + "-2"}, {"third", stamp + "-3"}};
    for (const auto& [content, expected_name] : rounds) {
        // The store has to be written anew each round, because the previous round moved it away.
        ASSERT_TRUE(write_file_atomic(store, content));
        const auto kept = keep_aside(store, k_new_year);
        ASSERT_TRUE(kept) << kept.error();
        EXPECT_EQ(*kept, dir / expected_name);
        EXPECT_EQ(read_file_bytes(*kept).value_or("<missing>"), content);
        EXPECT_FALSE(fs::exists(store));
    }
}

TEST(KeepAside, OnlyRegularFilesAreMoved) {
    test::TempDir dir;
    fs::create_directories(dir / "apps.json");
    const auto kept = keep_aside_unusable(dir / "apps.json", "the reader's text");
    ASSERT_FALSE(kept);
    // When nothing can be moved, the caller's own text comes back as the error.
    EXPECT_EQ(kept.error(), "the reader's text");
    EXPECT_TRUE(fs::is_directory(dir / "apps.json"));
    // A single entry in the folder shows that no file was created beside the directory either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace ulvo::workspace
