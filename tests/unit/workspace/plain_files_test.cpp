// Reading, listing and writing plain files at the paths the caller gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/files.hpp"
#include "support/case_name.hpp"
#include "support/plain_write_cases.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "workspace/plain_files.hpp"

namespace ulvo::workspace {
namespace {

namespace fs = std::filesystem;

// The temporary stream is destroyed at the end of the statement, which closes the file, so the
// bytes are written out before the next call opens the path. The parent directory has to exist
// already, because ofstream creates none.
void put(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class PlainFiles : public testing::Test {
  protected:
    // GoogleTest builds a new fixture object for every test, so files put here by one test are not
    // seen by the next.
    test::TempDir dir;
};

TEST_F(PlainFiles, ReadAnswersTheTextUnchanged) {
    // CRLF beside a bare LF, with blanks at line starts and ends, shows up newline translation as
    // well as trimming.
    put(dir / "note.txt", "첫 줄\r\n  둘째 줄  \n");
    EXPECT_EQ(read_file((dir / "note.txt").string()).value_or("<error>"), "첫 줄\r\n  둘째 줄  \n");
}

TEST_F(PlainFiles, ReadErrors) {
    // The byte E9 opens a three-byte UTF-8 sequence, and here the text ends right after it, so the
    // content cannot be decoded.
    put(dir / "latin1.txt", "caf\xE9");
    const std::pair<fs::path, std::string> cases[] = {
        {dir / "latin1.txt", "stream did not contain valid UTF-8"},
        {dir / "missing.txt", "No such file or directory (os error 2)"},
        {dir.path(), "Is a directory (os error 21)"},
    };
    for (const auto& [path, message] : cases) {
        const auto text = read_file(path.string());
        ASSERT_FALSE(text) << path;
        EXPECT_EQ(text.error(), message);
    }
}

TEST_F(PlainFiles, ReadRefusesPipesAndDevicesInsteadOfHanging) {
    // A plain blocking open of a pipe for reading waits until a writer appears, and /dev/zero
    // never reaches an end. The refusal therefore has to come from the kind of file, before any
    // attempt to read it through.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const fs::path& path : {dir / "pipe", fs::path("/dev/zero")}) {
        const auto text = read_file(path.string());
        ASSERT_FALSE(text) << path;
        EXPECT_EQ(text.error(), "Not a regular file") << path;
    }
}

struct NativeWriter {
    const char* name;
    Result<std::string> (*command)(const std::string&, const std::string&);
};

// The table gives both commands one function type, so the parameterized test below can run the
// same cases through either.
const NativeWriter k_native_writers[] = {{"create_file", &create_file},
                                         {"save_file_to_location", &save_file_to_location}};

class PlainWrite : public testing::TestWithParam<test::PlainWriteCase> {};

// Both commands write the user's files as a plain write does.
TEST_P(PlainWrite, ByEitherCommand) {
    for (const auto& writer : k_native_writers) {
        SCOPED_TRACE(writer.name);
        // A directory for each writer keeps the second command from finding files that the first
        // one left behind.
        test::TempDir dir;
        // The adapter drops the success text, which differs between the two commands, and passes
        // the error on unchanged.
        GetParam().check(dir.path(), [&](const fs::path& path, std::string_view content) {
            auto answer = writer.command(path.string(), std::string(content));
            return answer ? Result<void>() : Result<void>(Error{std::move(answer).error()});
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainWrite, testing::ValuesIn(test::k_plain_write_cases),
                         test::CaseName{});

TEST_F(PlainFiles, TargetsThatAreNotRegularFilesAreNeverReplaced) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Opening the link for writing would reach the device, while renaming a new file over it would
    // replace the link itself. The checks at the end look for the second outcome.
    fs::create_symlink("/dev/null", dir / "to-device");
    for (const auto& write : {&create_file, &save_file_to_location}) {
        for (const char* name : {"pipe", "to-device"}) {
            const auto answer = write((dir / name).string(), "x");
            ASSERT_FALSE(answer) << name;
            EXPECT_EQ(answer.error(), "Not a regular file") << name;
        }
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_TRUE(fs::is_symlink(dir / "to-device"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(PlainFiles, ListGivesBareNamesHiddenIncluded) {
    fs::create_directory(dir / "empty");
    const auto none = list_files((dir / "empty").string());
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none->empty());

    fs::create_directory(dir / "sub");
    put(dir / ".hidden", "");
    put(dir / "a.txt", "");
    // FF can never occur in UTF-8. The directory holds five entries but four names are expected:
    // the undecodable one is left out and does not fail the listing.
    put(dir / "bad\xFF", "");
    auto names = list_files(dir.path().string());
    ASSERT_TRUE(names) << names.error();
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "a.txt", "empty", "sub"}));
}

TEST_F(PlainFiles, ListErrors) {
    put(dir / "file", "");
    EXPECT_EQ(list_files((dir / "file").string()).error(), "Not a directory (os error 20)");
    EXPECT_EQ(list_files((dir / "missing").string()).error(),
              "No such file or directory (os error 2)");
}

TEST_F(PlainFiles, CreateMakesTheParentsAndAnswersThePathAsGiven) {
    // Relative paths resolve against the temporary directory from here on, and the answers below
    // must still show them in their relative form.
    test::ScopedWorkingDir cwd(dir.path());
    const auto answer = create_file("a/b/c.txt", "내용");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, "파일 저장됨: a/b/c.txt");
    EXPECT_EQ(read_file_bytes(dir / "a" / "b" / "c.txt").value_or("<missing>"), "내용");

    // A bare name has no parent part, so there is no directory to make before the write, and empty
    // content is still a successful write.
    const auto plain = create_file("top.txt", "");
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(*plain, "파일 저장됨: top.txt");
}

TEST_F(PlainFiles, SaveReplacesTheWholeContent) {
    // The old content is longer on purpose: overwriting without truncating would leave "newuch
    // longer old content".
    put(dir / "out.txt", "a much longer old content");
    const std::string path = (dir / "out.txt").string();
    const auto answer = save_file_to_location(path, "new");
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, "파일이 저장되었습니다: " + path);
    EXPECT_EQ(read_file_bytes(path).value_or("<missing>"), "new");
}

TEST_F(PlainFiles, WriteErrorsWriteNothing) {
    put(dir / "file", "keep");
    const auto below_file = create_file((dir / "file" / "x.txt").string(), "c");
    ASSERT_FALSE(below_file);
    EXPECT_EQ(below_file.error(), "Not a directory (os error 20)");
    const auto onto_dir = save_file_to_location(dir.path().string(), "c");
    ASSERT_FALSE(onto_dir);
    EXPECT_EQ(read_file_bytes(dir / "file").value_or("<missing>"), "keep");
}

TEST_F(PlainFiles, TrailingSeparatorMakesNoDirectoryOfTheLastName) {
    test::ScopedWorkingDir cwd(dir.path());
    // With "outer/inner//" the parent "outer" is made, but "inner" is neither a file nor a
    // directory afterwards, which is why "outer" must be empty. "made/" has no parent to make and
    // leaves nothing.
    for (const char* path : {"made/", "outer/inner//"}) {
        EXPECT_FALSE(create_file(path, "c")) << path;
        EXPECT_FALSE(save_file_to_location(path, "c")) << path;
    }
    EXPECT_FALSE(fs::exists(dir / "made"));
    EXPECT_TRUE(fs::is_directory(dir / "outer"));
    EXPECT_TRUE(fs::is_empty(dir / "outer"));
}

TEST_F(PlainFiles, PathWithANulByteIsRefusedNotCutShort) {
    test::ScopedWorkingDir cwd(dir.path());
    put(dir / "a.txt", "keep");
    fs::create_directory(dir / "sub");
    const std::string nul_text = "file name contained an unexpected NUL byte";
    // The explicit length keeps the bytes after the NUL: 5 for "a.txt", 1 for the NUL and 4 for
    // ".bak" make 10. Built from the literal alone, the string would stop at "a.txt".
    const std::string file_then_nul("a.txt\0.bak", 10);
    const std::string dir_then_nul("sub\0/x", 7);
    // The commands run while this array is being filled. A path cut at its NUL would name the
    // existing "a.txt" or create "made", so the checks after the loop look at both.
    const std::pair<std::string, Result<std::string>> cases[] = {
        {"read_file", read_file(file_then_nul)},
        {"create_file", create_file(file_then_nul, "new")},
        {"save_file_to_location", save_file_to_location(file_then_nul, "new")},
        {"create_file_below", create_file(std::string("made\0/x.txt", 11), "new")},
    };
    for (const auto& [name, result] : cases) {
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), nul_text) << name;
    }
    const auto listed = list_files(dir_then_nul);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), nul_text);
    EXPECT_EQ(read_file_bytes(dir / "a.txt").value_or("<missing>"), "keep");
    EXPECT_FALSE(fs::exists(dir / "made"));
}

} // namespace
} // namespace ulvo::workspace
