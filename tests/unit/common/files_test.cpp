/*
 * Runs the whole-file read, write and lock functions against a real temporary directory, and
 * checks both the returned result and what is left on disk. Two helpers list names and permission
 * bits, so a leftover temporary file or a wrong mode shows up as a plain comparison. Failures are
 * compared as exact text, because that text is part of what callers get. The lock tests use raw
 * flock on the same lock file to stand in for a second process.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "common/files.hpp"
#include "support/temp_dir.hpp"

namespace ulvo {
namespace {

namespace fs = std::filesystem;

// The struct starts zeroed, so a failed stat gives mode 0 instead of garbage. The mask drops the
// file type: st_mode 0100640 becomes 0640.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

// Hidden names are included, which is what exposes a leftover temporary file. The iteration order
// is unspecified, so sort before comparing more than one name.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename());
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
    // The umask can only be read by setting it, so the lambda sets 0 and puts the old value back
    // at once. With umask 022 the expected mode is 0666 & ~022 = 0644.
    EXPECT_EQ(
        mode_of(plain), 0666 & ~[] {
            mode_t m = ::umask(0);
            ::umask(m);
            return m;
        }());
    ::chmod(plain.c_str(), 0640);
    ASSERT_TRUE(write_file_atomic(plain, "y"));
    EXPECT_EQ(mode_of(plain), 0640u) << "a replaced file keeps its mode";

    const auto secret = dir / "secret.json";
    ASSERT_TRUE(write_file_atomic(secret, "key", 0600));
    EXPECT_EQ(mode_of(secret), 0600u);
    ::chmod(secret.c_str(), 0644);
    // An explicit mode wins over the one on disk: the file is at 0644 here, and keeping that, as
    // the write without a mode does, would fail the next check.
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
    // Only the directory itself may remain, so any temporary file made before the failure must be
    // gone.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"taken"});
}

TEST(AtomicWrite, WritesThroughASymbolicLink) {
    test::TempDir dir;
    ASSERT_TRUE(write_file_atomic(dir / "real.json", "old"));
    fs::create_symlink(dir / "real.json", dir / "link.json");
    // A rename onto the link's own name would turn link.json into a regular file and leave
    // real.json at "old"; the two checks below catch either half.
    ASSERT_TRUE(write_file_atomic(dir / "link.json", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(*read_text_file(dir / "real.json"), "new");
}

TEST(AtomicWrite, ConcurrentWritersLeaveOneWholeContent) {
    test::TempDir dir;
    const auto file = dir / "config.json";
    std::vector<std::string> contents;
    for (int i = 0; i < 8; ++i)
        contents.push_back(std::string(200000, static_cast<char>('a' + i)));
    std::vector<std::thread> writers;
    // An ASSERT inside the lambda leaves only that thread's function, so the joins and the checks
    // after them still run.
    for (const auto& content : contents)
        writers.emplace_back([&, content] { ASSERT_TRUE(write_file_atomic(file, content)); });
    for (auto& t : writers)
        t.join();
    const auto result = read_text_file(file);
    ASSERT_TRUE(result);
    // Which writer comes last is open, so the result may be any one of the eight contents. A mixed
    // or cut text equals none of them, since each is 200000 copies of one letter.
    EXPECT_NE(std::find(contents.begin(), contents.end(), *result), contents.end());
    EXPECT_EQ(names_in(dir.path()).size(), 1u);
}

TEST(ReadTextFile, ErrorsForMissingDirectoryAndNonUtf8) {
    test::TempDir dir;
    EXPECT_EQ(read_text_file(dir / "none").error(), "No such file or directory (os error 2)");
    EXPECT_EQ(read_text_file(dir.path()).error(), "Is a directory (os error 21)");
    // The byte FF cannot occur in UTF-8. Writing takes it as it is, the text reader refuses it,
    // and the byte reader returns it unchanged.
    ASSERT_TRUE(write_file_atomic(dir / "bad", "ok\xFF"));
    EXPECT_EQ(read_text_file(dir / "bad").error(), "stream did not contain valid UTF-8");
    EXPECT_EQ(*read_file_bytes(dir / "bad"), "ok\xFF");
}

TEST(NulInPath, ReadAndWriteRefuseInsteadOfUsingTheShorterPath) {
    test::TempDir dir;
    ASSERT_TRUE(write_file_atomic(dir / "a", "keep"));
    // The NUL is added as a counted string because a literal would end at it. A system call would
    // see only the part before it, which names the existing file "a": a read would return "keep"
    // and a write would replace it.
    const std::filesystem::path with_nul = (dir / "a").string() + std::string(1, '\0') + "b";
    EXPECT_EQ(read_file_bytes(with_nul).error(), "file name contained an unexpected NUL byte");
    EXPECT_EQ(read_text_file(with_nul).error(), "file name contained an unexpected NUL byte");
    EXPECT_EQ(write_file_atomic(with_nul, "new").error(),
              "file name contained an unexpected NUL byte");
    EXPECT_EQ(*read_file_bytes(dir / "a"), "keep");
    EXPECT_EQ(names_in(dir.path()).size(), 1u);
}

// A pid whose process has ended and been reaped.
pid_t dead_pid() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream flushing that the child copied from the test
    // process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(AtomicWrite, RemovesTemporaryFilesOfDeadWritersOnly) {
    test::TempDir dir;
    const auto file = dir / "store.json";
    const pid_t gone = dead_pid();
    // The names differ from a removable one in one part at a time: a running process's pid, this
    // process's own pid, another target file, or no pid at all. Only the first has both this
    // target and a dead pid.
    const std::string dead = ".store.json.tmp-" + std::to_string(gone) + "-3";
    const std::string alive = ".store.json.tmp-" + std::to_string(::getppid()) + "-0";
    const std::string own = ".store.json.tmp-" + std::to_string(::getpid()) + "-99";
    const std::string other_file = ".other.json.tmp-" + std::to_string(gone) + "-0";
    const std::string not_ours = ".store.json.tmp-backup";
    // Written in place, so that preparing the directory does not itself go through the atomic
    // write whose clean-up is being tested.
    for (const auto& name : {dead, alive, own, other_file, not_ours})
        ASSERT_TRUE(write_file_in_place(dir / name, "half"));
    ASSERT_TRUE(write_file_atomic(file, "whole"));
    auto names = names_in(dir.path());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {alive, own, other_file, not_ours, "store.json"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST(ReadFileBytes, RefusesWhatIsNotARegularFileInsteadOfWaitingOrFillingMemory) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    // A blocking open of a pipe without a writer would wait, /dev/zero has no end, and /dev/null
    // would pass for an empty file. "zero" is a link, so the type that counts is that of its
    // target.
    for (const fs::path& path : {dir / "pipe", dir / "zero", fs::path("/dev/null")}) {
        const auto bytes = read_file_bytes(path);
        ASSERT_FALSE(bytes) << path;
        EXPECT_EQ(bytes.error(), "Not a regular file") << path;
    }
}

TEST(WriteInPlace, RefusesWhatIsNotARegularFileAndLeavesItAsItIs) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", dir / "device");
    fs::create_directory(dir / "folder");
    const std::pair<fs::path, std::string> cases[] = {
        {dir / "pipe", "Not a regular file"},
        {dir / "device", "Not a regular file"},
        {dir / "folder", "Is a directory (os error 21)"},
    };
    for (const auto& [path, text] : cases) {
        const auto written = write_file_in_place(path, "x");
        ASSERT_FALSE(written) << path;
        EXPECT_EQ(written.error(), text) << path;
    }
    // A reader on the pipe does not make it a file to replace.
    const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // With a reader present, opening the pipe for writing would succeed, so this refusal has to
    // come from the file type and not from a failed open.
    EXPECT_EQ(write_file_in_place(dir / "pipe", "x").error(), "Not a regular file");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_TRUE(fs::is_character_file(dir / "device"));
    EXPECT_TRUE(fs::is_symlink(dir / "device"));
}

TEST(FileLock, IsHeldAcrossProcessesOnALockFileBeside) {
    test::TempDir dir;
    const auto file = dir / "projects.json";
    const auto other_process_can_lock = [&] {
        // flock locks belong to the open file description: a second open behaves like
        // another process.
        const int fd = ::open(lock_file_path(file).c_str(), O_RDWR);
        // Without O_CREAT a missing lock file also gives false, which is why the test checks
        // separately that the file exists.
        if (fd < 0) return false;
        // LOCK_NB answers at once instead of waiting, and the close below drops a lock that was
        // gained, so probing leaves nothing held.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return locked;
    };
    {
        const auto lock = lock_file(file);
        EXPECT_EQ(lock_file_path(file), dir / "projects.json.lock");
        EXPECT_TRUE(fs::exists(dir / "projects.json.lock"));
        EXPECT_FALSE(other_process_can_lock());
        {
            // A second flock through a new open would block against the first, even within one
            // process, so lock_file has to recognise a lock it already holds. Ending this inner
            // scope must not release the outer one.
            const auto again = lock_file(file); // the writer may take it again
            EXPECT_FALSE(other_process_can_lock());
        }
        EXPECT_FALSE(other_process_can_lock()) << "still held by the outer holder";
    }
    EXPECT_TRUE(other_process_can_lock());
}

TEST(FileLock, WaitsForAnotherProcessHoldingIt) {
    test::TempDir dir;
    const auto file = dir / "skills.json";
    const int held = ::open(lock_file_path(file).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::atomic<bool> taken{false};
    std::thread taker([&] {
        const auto lock = lock_file(file);
        taken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A slow start of the thread can only leave this false, so the short sleep cannot make the
    // test fail wrongly.
    EXPECT_FALSE(taken.load());
    ::close(held);
    // Closing the only descriptor of that open file releases the flock. The join would hang if
    // lock_file did not wake up after it.
    taker.join();
    EXPECT_TRUE(taken.load());
}

TEST(FileLock, MakesNoDirectoryForItsLockFile) {
    test::TempDir dir;
    // The lock file has no directory to go in, yet the call still has to return.
    const auto lock = lock_file(dir / "missing" / "file.json");
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

} // namespace
} // namespace ulvo
