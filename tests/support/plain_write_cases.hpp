// What a plain write leaves of its target, as cases every writer of the user's files must pass:
// the native file commands and the page's fs.writeFile alike. Each case works in a fresh folder
// the writer may write in.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "common/files.hpp"
#include "common/result.hpp"

namespace ulvo::test {

using PlainWriter = std::function<Result<void>(const std::filesystem::path&, std::string_view)>;

struct PlainWriteCase {
    const char* name;
    void (*check)(const std::filesystem::path& dir, const PlainWriter& write);
    friend void PrintTo(const PlainWriteCase& c, std::ostream* os) { *os << c.name; }
};

namespace plain_write {

namespace fs = std::filesystem;

inline void put(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string content_of(const fs::path& path) {
    return read_file_bytes(path).value_or("<missing>");
}

// The same file, its mode, its owner and its other names.
inline void keeps_the_file_its_mode_and_its_hard_links(const fs::path& dir,
                                                       const PlainWriter& write) {
    put(dir / "shared.txt", "old content, longer");
    ::chmod((dir / "shared.txt").c_str(), 0604);
    fs::create_hard_link(dir / "shared.txt", dir / "other-name.txt");
    struct stat before {};
    ::stat((dir / "shared.txt").c_str(), &before);
    const auto written = write(dir / "shared.txt", "new");
    ASSERT_TRUE(written) << written.error();
    struct stat after {};
    ::stat((dir / "shared.txt").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(content_of(dir / "other-name.txt"), "new");
}

// Another program appending to the file (a log, say) keeps every line it adds after the write.
inline void keeps_lines_another_program_appends(const fs::path& dir, const PlainWriter& write) {
    put(dir / "log.txt", "earlier lines\n");
    const int appender = ::open((dir / "log.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(appender, 0);
    const auto written = write(dir / "log.txt", "written\n");
    std::string expected = "written\n";
    for (int i = 1; i <= 40; ++i) {
        const std::string line = "appended " + std::to_string(i) + "\n";
        EXPECT_EQ(::write(appender, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        expected += line;
    }
    ::close(appender);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(content_of(dir / "log.txt"), expected);
}

// Root may write a read-only file, any other user may not: the answer follows a plain open.
inline void writes_a_read_only_file_only_where_a_plain_write_could(const fs::path& dir,
                                                                   const PlainWriter& write) {
    put(dir / "locked.txt", "keep");
    ::chmod((dir / "locked.txt").c_str(), 0444);
    const int plain = ::open((dir / "locked.txt").c_str(), O_WRONLY);
    if (plain >= 0) ::close(plain);
    const auto written = write(dir / "locked.txt", "new");
    EXPECT_EQ(static_cast<bool>(written), plain >= 0);
    if (!written) {
        EXPECT_EQ(written.error(), "Permission denied (os error 13)");
        EXPECT_EQ(content_of(dir / "locked.txt"), "keep");
    }
    struct stat st {};
    ::stat((dir / "locked.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u) << "still read-only";
}

// A pipe, named directly or through a link, is refused and stays a pipe.
inline void refuses_a_pipe_and_leaves_it_as_it_is(const fs::path& dir, const PlainWriter& write) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink(dir / "pipe", dir / "to-pipe");
    for (const char* name : {"pipe", "to-pipe"}) {
        const auto written = write(dir / name, "x");
        ASSERT_FALSE(written) << name;
        EXPECT_EQ(written.error(), "Not a regular file") << name;
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "pipe")));
    EXPECT_TRUE(fs::is_symlink(dir / "to-pipe"));
}

// Every name the file system takes (up to 255 bytes) is written, new or existing.
inline void takes_every_name_a_plain_open_takes(const fs::path& dir, const PlainWriter& write) {
    for (const std::size_t length : {249u, 255u}) {
        const fs::path path = dir / std::string(length, 'n');
        for (const char* content : {"first", "second"}) {
            const auto written = write(path, content);
            ASSERT_TRUE(written) << length << ": " << written.error();
            EXPECT_EQ(content_of(path), content) << length;
        }
    }
}

} // namespace plain_write

inline const PlainWriteCase k_plain_write_cases[] = {
    {"KeepsTheFileItsModeAndItsHardLinks", plain_write::keeps_the_file_its_mode_and_its_hard_links},
    {"KeepsLinesAnotherProgramAppends", plain_write::keeps_lines_another_program_appends},
    {"WritesAReadOnlyFileOnlyWhereAPlainWriteCould",
     plain_write::writes_a_read_only_file_only_where_a_plain_write_could},
    {"RefusesAPipeAndLeavesItAsItIs", plain_write::refuses_a_pipe_and_leaves_it_as_it_is},
    {"TakesEveryNameAPlainOpenTakes", plain_write::takes_every_name_a_plain_open_takes},
};

} // namespace ulvo::test
