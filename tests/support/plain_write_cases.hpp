// What a plain write leaves of its target, as cases every writer of the user's files must pass:
// the native file commands and the page's fs.writeFile alike. Each case works in a fresh folder
// the writer may write in.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// Runs `body` in a forked child, where it may change what the whole process is (its user, its
// mounts) without touching the test; its failures are printed there and fail the test here.
inline void in_child_process(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        body();
        std::fflush(nullptr);
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child process failed (see above), status " << status;
}

inline constexpr uid_t k_nobody = 65534;

// Drops this process to the unprivileged user `nobody` for good, after making `folder` its own
// and the temporary folders above it passable.
inline void become_nobody_owning(const fs::path& folder) {
    const fs::path temp_root = fs::temp_directory_path();
    for (fs::path p = folder.parent_path();
         p.string().starts_with(temp_root.string()) && p != temp_root; p = p.parent_path()) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        ASSERT_EQ(::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH), 0) << p;
    }
    ASSERT_EQ(::chown(folder.c_str(), k_nobody, k_nobody), 0) << std::strerror(errno);
    ASSERT_EQ(::setgroups(0, nullptr), 0) << std::strerror(errno);
    ASSERT_EQ(::setgid(k_nobody), 0) << std::strerror(errno);
    ASSERT_EQ(::setuid(k_nobody), 0) << std::strerror(errno);
    ASSERT_EQ(::geteuid(), k_nobody);
}

// What a plain open for writing answers decides: root may write a read-only file, another user
// is refused and the file stays as it was.
inline void writes_read_only_where_a_plain_open_could(const fs::path& dir,
                                                      const PlainWriter& write) {
    put(dir / "locked.txt", "keep");
    ::chmod((dir / "locked.txt").c_str(), 0444);
    const int plain = ::open((dir / "locked.txt").c_str(), O_WRONLY);
    if (plain >= 0) ::close(plain);
    const auto written = write(dir / "locked.txt", "new");
    EXPECT_EQ(static_cast<bool>(written), plain >= 0);
    EXPECT_EQ(content_of(dir / "locked.txt"), plain >= 0 ? "new" : "keep");
    EXPECT_EQ(written ? "" : written.error(), plain >= 0 ? "" : "Permission denied (os error 13)");
    struct stat st {};
    ::stat((dir / "locked.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u) << "still read-only";
}

// A read-only file is written where this user's plain open could, and always refused to an
// unprivileged user (as whom the tests run too when they run as root).
inline void writes_a_read_only_file_only_where_a_plain_write_could(const fs::path& dir,
                                                                   const PlainWriter& write) {
    writes_read_only_where_a_plain_open_could(dir, write);
    if (::geteuid() != 0) return;
    const fs::path theirs = dir / "another-user";
    fs::create_directory(theirs);
    in_child_process([&] {
        become_nobody_owning(theirs);
        if (testing::Test::HasFatalFailure()) return;
        put(theirs / "probe.txt", "");
        ASSERT_EQ(content_of(theirs / "probe.txt"), "") << "the folder is writable as nobody";
        writes_read_only_where_a_plain_open_could(theirs, write);
        EXPECT_EQ(content_of(theirs / "locked.txt"), "keep") << "refused to another user";
    });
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

// A private mount namespace for this process, so that what it mounts is seen by no other
// process and goes away with it; a user other than root gets one in a user namespace of its own.
inline void enter_private_mounts() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    } else {
        ASSERT_EQ(::unshare(CLONE_NEWUSER | CLONE_NEWNS), 0) << std::strerror(errno);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid << ' ' << uid << " 1";
        std::ofstream("/proc/self/gid_map") << gid << ' ' << gid << " 1";
    }
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0)
        << std::strerror(errno);
}

// Takes every page still free on the file system of `folder`, then gives back `left` bytes.
inline void fill_leaving(const fs::path& folder, off_t left) {
    const int filler = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(filler, 0) << std::strerror(errno);
    const std::string chunk(4096, 'f');
    off_t size = 0;
    for (ssize_t n = 0; (n = ::write(filler, chunk.data(), chunk.size())) > 0;)
        size += n;
    EXPECT_EQ(errno, ENOSPC);
    ASSERT_GE(size, left);
    EXPECT_EQ(::ftruncate(filler, size - left), 0);
    ::close(filler);
}

// On a file system that fills up, a write that does not fit fails before it cuts anything:
// the old content stays whole. One that fits in the file's own room plus what is free is made.
inline void keeps_the_old_content_when_the_disk_is_full(const fs::path& dir,
                                                        const PlainWriter& write) {
    const fs::path small = dir / "small";
    fs::create_directory(small);
    in_child_process([&] {
        enter_private_mounts();
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m"), 0)
            << std::strerror(errno);
        std::string old(400000, 'o');
        for (std::size_t i = 0; i < old.size(); i += 1000)
            old[i] = '\n';
        put(small / "report.txt", old);
        fill_leaving(small, 64 * 1024);

        const auto too_big = write(small / "report.txt", std::string(600000, 'n'));
        ASSERT_FALSE(too_big);
        EXPECT_EQ(too_big.error(), "No space left on device (os error 28)");
        EXPECT_TRUE(content_of(small / "report.txt") == old) << "the old content is whole";

        const std::string fits(450000, 'n');
        const auto written = write(small / "report.txt", fits);
        ASSERT_TRUE(written) << written.error();
        EXPECT_TRUE(content_of(small / "report.txt") == fits);
    });
}

} // namespace plain_write

inline const PlainWriteCase k_plain_write_cases[] = {
    {"KeepsTheFileItsModeAndItsHardLinks", plain_write::keeps_the_file_its_mode_and_its_hard_links},
    {"KeepsLinesAnotherProgramAppends", plain_write::keeps_lines_another_program_appends},
    {"WritesAReadOnlyFileOnlyWhereAPlainWriteCould",
     plain_write::writes_a_read_only_file_only_where_a_plain_write_could},
    {"RefusesAPipeAndLeavesItAsItIs", plain_write::refuses_a_pipe_and_leaves_it_as_it_is},
    {"TakesEveryNameAPlainOpenTakes", plain_write::takes_every_name_a_plain_open_takes},
    {"KeepsTheOldContentWhenTheDiskIsFull",
     plain_write::keeps_the_old_content_when_the_disk_is_full},
};

} // namespace ulvo::test
