#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "common/files.hpp"
#include "support/temp_dir.hpp"

namespace ulvo {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
}

TEST(AtomicWrite, CreatesReplacesAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    const auto file = dir / "store.json";
    ASSERT_TRUE(write_file_atomic(file, "first"));
    ASSERT_TRUE(write_file_atomic(file, "second, longer content"));
    EXPECT_EQ(*read_text_file(file), "second, longer content");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"store.json"});
}

TEST(AtomicWrite, ModesOfNewReplacedAndPrivateFiles) {
    test::TempDir dir;
    const auto plain = dir / "plain.json";
    ASSERT_TRUE(write_file_atomic(plain, "x"));
    EXPECT_EQ(mode_of(plain), 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
    ::chmod(plain.c_str(), 0640);
    ASSERT_TRUE(write_file_atomic(plain, "y"));
    EXPECT_EQ(mode_of(plain), 0640u) << "a replaced file keeps its mode";

    const auto secret = dir / "secret.json";
    ASSERT_TRUE(write_file_atomic(secret, "key", 0600));
    EXPECT_EQ(mode_of(secret), 0600u);
    ::chmod(secret.c_str(), 0644);
    ASSERT_TRUE(write_file_atomic(secret, "key2", 0600));
    EXPECT_EQ(mode_of(secret), 0600u) << "a private file is private again after every write";
}

TEST(AtomicWrite, FailuresAreTheOperatingSystemsTextAndLeaveNothingBehind) {
    test::TempDir dir;
    const auto missing_parent = write_file_atomic(dir / "nope" / "f.json", "x");
    ASSERT_FALSE(missing_parent);
    EXPECT_EQ(missing_parent.error(), "No such file or directory (os error 2)");

    fs::create_directory(dir / "taken");
    const auto onto_directory = write_file_atomic(dir / "taken", "x");
    ASSERT_FALSE(onto_directory);
    EXPECT_EQ(onto_directory.error(), "Is a directory (os error 21)");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"taken"});
}

TEST(AtomicWrite, WritesThroughASymbolicLink) {
    test::TempDir dir;
    ASSERT_TRUE(write_file_atomic(dir / "real.json", "old"));
    fs::create_symlink(dir / "real.json", dir / "link.json");
    ASSERT_TRUE(write_file_atomic(dir / "link.json", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(*read_text_file(dir / "real.json"), "new");
}

TEST(AtomicWrite, ConcurrentWritersLeaveOneWholeContent) {
    test::TempDir dir;
    const auto file = dir / "config.json";
    std::vector<std::string> contents;
    for (int i = 0; i < 8; ++i) contents.push_back(std::string(200000, static_cast<char>('a' + i)));
    std::vector<std::thread> writers;
    for (const auto& content : contents)
        writers.emplace_back([&, content] { ASSERT_TRUE(write_file_atomic(file, content)); });
    for (auto& t : writers) t.join();
    const auto result = read_text_file(file);
    ASSERT_TRUE(result);
    EXPECT_NE(std::find(contents.begin(), contents.end(), *result), contents.end());
    EXPECT_EQ(names_in(dir.path()).size(), 1u);
}

TEST(ReadTextFile, ErrorsForMissingDirectoryAndNonUtf8) {
    test::TempDir dir;
    EXPECT_EQ(read_text_file(dir / "none").error(), "No such file or directory (os error 2)");
    EXPECT_EQ(read_text_file(dir.path()).error(), "Is a directory (os error 21)");
    ASSERT_TRUE(write_file_atomic(dir / "bad", "ok\xFF"));
    EXPECT_EQ(read_text_file(dir / "bad").error(), "stream did not contain valid UTF-8");
    EXPECT_EQ(*read_file_bytes(dir / "bad"), "ok\xFF");
}

TEST(NulInPath, ReadAndWriteRefuseInsteadOfUsingTheShorterPath) {
    test::TempDir dir;
    ASSERT_TRUE(write_file_atomic(dir / "a", "keep"));
    const std::filesystem::path with_nul = (dir / "a").string() + std::string(1, '\0') + "b";
    EXPECT_EQ(read_file_bytes(with_nul).error(), "file name contained an unexpected NUL byte");
    EXPECT_EQ(read_text_file(with_nul).error(), "file name contained an unexpected NUL byte");
    EXPECT_EQ(write_file_atomic(with_nul, "new").error(),
              "file name contained an unexpected NUL byte");
    EXPECT_EQ(*read_file_bytes(dir / "a"), "keep");
    EXPECT_EQ(names_in(dir.path()).size(), 1u);
}

} // namespace
} // namespace ulvo
