// The terminal command: untrimmed output, the error form, and a shell that cannot start.
#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "workspace/terminal.hpp"

namespace ulvo::workspace {
namespace {

// One shell command and its expected outcome. `text` is compared with the answer when `succeeds`
// is true and with the error otherwise, so a row pins both the branch and the exact bytes.
struct Case {
    std::string name;
    std::string command;
    bool succeeds;
    std::string text; // the answer or the error
    // GoogleTest finds this by argument-dependent lookup and prints the row's name as the
    // parameter value.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class TerminalCommand : public testing::TestWithParam<Case> {};

TEST_P(TerminalCommand, Answer) {
    const auto result = execute_terminal_command(GetParam().command);
    // A wrong branch stops the test here, with the text actually returned in the message.
    ASSERT_EQ(result.has_value(), GetParam().succeeds) << (result ? *result : result.error());
    EXPECT_EQ(result ? *result : result.error(), GetParam().text);
}

// A failing command's error is stdout, a newline, then stderr: "out\n" and "err\n" give
// "out\n\nerr\n", and two empty streams still give "\n". The expected U+FFFD literal is split
// before "b" because a hex escape would otherwise take that letter as another digit.
INSTANTIATE_TEST_SUITE_P(
    Commands, TerminalCommand,
    testing::Values(Case{"output_is_not_trimmed", "echo hi", true, "hi\n"},
                    Case{"blanks_kept", "printf '  a  \\n\\n'", true, "  a  \n\n"},
                    Case{"empty_program", "", true, ""}, Case{"input_is_empty", "cat", true, ""},
                    Case{"errors_dropped_on_success", "echo warn 1>&2; echo ok", true, "ok\n"},
                    Case{"invalid_bytes_replaced", "printf 'a\\377b'", true,
                         "a\xEF\xBF\xBD"
                         "b"},
                    Case{"failure_joins_out_and_err", "echo out; echo err 1>&2; exit 3", false,
                         "out\n\nerr\n"},
                    Case{"failure_without_output", "exit 1", false, "\n"},
                    Case{"killed_by_a_signal", "echo before; kill -9 $$", false, "before\n\n"},
                    Case{"unknown_command", "no-such-command-here 2>/dev/null", false, "\n"}),
    test::CaseName{});

TEST(TerminalCommandStart, ShellThatCannotStart) {
    test::TempDir empty;
    // With only an empty directory on PATH, the lookup of `sh` itself fails.
    test::ScopedEnv path("PATH", empty.path().string());
    const auto result = execute_terminal_command("echo hi");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "실행 오류: sh: No such file or directory (os error 2)");
}

TEST(TerminalCommandStart, CommandWithANulByteIsNotStarted) {
    // The explicit length of 19 keeps the bytes after the NUL; construction from the bare literal
    // would stop at "echo hi".
    const auto result = execute_terminal_command(std::string("echo hi\0; echo more", 19));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "실행 오류: nul byte found in provided data");
}

} // namespace
} // namespace ulvo::workspace
