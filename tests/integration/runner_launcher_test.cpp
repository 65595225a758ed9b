// The launcher runs against the stand-in's ulvo.sh: lookup, the stream run and the patch run.
#include <signal.h>

#include <cerrno>
#include <fstream>

#include "common/files.hpp"
#include "integration/runner_fixture.hpp"

namespace ulvo {
namespace {

namespace fs = std::filesystem;

// Tests call the stream and patch commands through the dispatcher from a directory whose parent
// holds ulvo.sh, then compare the answer text and, where it matters, the recorded arguments,
// directory and environment. The two commands treat one script differently: the stream answers its
// standard output whatever the exit status, while the patch splits the output into lines or
// reports a failure. Tests about lookup move elsewhere with run_in before calling.
class LauncherRuns : public test::RunnerTest {
  protected:
    void SetUp() override {
        RunnerTest::SetUp();
        // This must follow the base setup, which makes its own work directory current and would
        // otherwise undo the move.
        run_in(platform.app_dir());
    }
    test::Answer stream(const std::string& query = "q", const std::string& model = "m") {
        return call("execute_claude_stream", {{"query", query}, {"model", model}});
    }
    test::Answer patch(const std::string& text) {
        return call("apply_patch", {{"responseText", text}});
    }
};

TEST_F(LauncherRuns, StreamAnswersTheScriptsOutputUnchanged) {
    workspace::UlvoConfig config = workspace::UlvoConfig::defaults();
    config.anthropicKey = "";
    // A general key is set next to an empty Anthropic key, so the checks below can show that it is
    // neither used in its place nor passed on.
    config.apiKey = "not-for-this-run";
    save_settings(config);
    // Quotes, a command substitution, backticks and a line break would all change if the query
    // were pasted into shell text; the recorded argv shows it arriving as one argument.
    const std::string query = "it's \"quoted\"; $(rm -rf /) `x`\nline two";
    EXPECT_EQ(stream(query, "claude-3").text(), "ok:" + Json("claude-3: " + query + "\n").dump());
    const auto recorded = calls();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]["entry"], "launcher.stream");
    EXPECT_EQ(recorded[0]["argv"], Json::array({"stream", query, "--engine", "claude-3"}));
    EXPECT_EQ(recorded[0]["cwd"], fs::canonical(platform.root()).string());
    // Empty text means the variable was set to nothing, while the null expected for ULVO_AI_KEY
    // means the child had no value for it.
    EXPECT_EQ(recorded[0]["env"]["ANTHROPIC_API_KEY"], "");
    EXPECT_EQ(recorded[0]["env"]["ULVO_TEMP"], "0.7");
    EXPECT_EQ(recorded[0]["env"]["ULVO_AI_KEY"], nullptr);
}

TEST_F(LauncherRuns, StreamIgnoresTheExitStatusAndErrorOutput) {
    set("ULVO_STANDIN_STDOUT", "partial");
    set("ULVO_STANDIN_STDERR_FILL", "300000");
    set("ULVO_STANDIN_EXIT", "1");
    EXPECT_EQ(stream().text(), R"(ok:"partial")");
    set("ULVO_STANDIN_STDOUT", "bad \xFF");
    // The variables set above still apply, yet the error is about reading: the byte 0xFF can never
    // occur in UTF-8.
    EXPECT_EQ(stream().text(), "err:스트리밍 읽기 실패: stream did not contain valid UTF-8");
}

TEST_F(LauncherRuns, PatchAppliesBlocksInTheParentDirectory) {
    // The first line is ordinary prose that must not count as a file name. The empty SEARCH part
    // goes with a file that does not exist yet, hence "created".
    const std::string response =
        "Here you go:\nnotes/a.txt\n<<<< SEARCH\n====\nhello\n>>>> REPLACE\n";
    EXPECT_EQ(patch(response).text(), R"(ok:["created: notes/a.txt"])");
    EXPECT_EQ(*read_text_file(platform.root() / "notes" / "a.txt"), "hello\n");
    const auto recorded = calls();
    EXPECT_EQ(recorded.at(0)["argv"], Json::array({"patch", response}));
    // The fixture unsets this variable, so the value can only come from the patch run.
    EXPECT_EQ(recorded.at(0)["env"]["ULVO_AUTO_CREATE"], "true");
}

TEST_F(LauncherRuns, PatchOutputBecomesItsLines) {
    // A newline ends a line instead of separating two, so "\n" is one empty line and empty output
    // is none. A carriage return is dropped only right before a newline; alone, it stays in the
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"a\n\nb\n", R"(ok:["a","","b"])"},
        {"a\r\nb", R"(ok:["a","b"])"},
        {"", "ok:[]"},
        {"\n", R"(ok:[""])"},
        {"x\ry\n", R"(ok:["x\ry"])"},
    };
    for (const auto& [output, answer] : cases) {
        set("ULVO_STANDIN_STDOUT", output);
        EXPECT_EQ(patch("anything").text(), answer) << Json(output).dump();
    }
}

TEST_F(LauncherRuns, AFailingPatchAnswersBothOutputsUntrimmed) {
    // The message is the prefix, standard output, a newline, then standard error. With no standard
    // output, two newlines meet, and the script's own final newline stays.
    EXPECT_EQ(patch("no blocks here").text(), "err:패치 적용 실패:\n\nno patch blocks found\n");
    set("ULVO_STANDIN_STDOUT", "x");
    set("ULVO_STANDIN_STDERR", "y");
    set("ULVO_STANDIN_EXIT", "1");
    EXPECT_EQ(patch("p").text(), "err:패치 적용 실패:\nx\ny");
}

TEST_F(LauncherRuns, TheLauncherInTheCurrentDirectoryStillRunsInTheParent) {
    const fs::path elsewhere = home / "elsewhere";
    run_in(elsewhere / "app");
    fs::create_symlink(platform.root() / "ulvo.sh", elsewhere / "app" / "ulvo.sh");
    EXPECT_EQ(stream().text(), R"(ok:"m: q\n")");
    // The link was found in the app directory, yet the script runs one level up.
    EXPECT_EQ(calls().at(0)["cwd"], fs::canonical(elsewhere).string());
}

TEST_F(LauncherRuns, ALinkedLauncherRunsAsItsResolvedTarget) {
    // Nothing beside the link: the script finds its helpers only through its real path.
    const fs::path bare = home / "bare";
    run_in(bare / "app");
    fs::create_symlink(fs::path(ULVO_STANDIN_PLATFORM) / "ulvo.sh", bare / "ulvo.sh");
    EXPECT_EQ(stream().text(), R"(ok:"m: q\n")");
}

TEST_F(LauncherRuns, ADirectoryNamedUlvoShIsTakenAndHandedToSh) {
    const fs::path odd = home / "odd";
    run_in(odd / "app");
    fs::create_directory(odd / "ulvo.sh");
    // The stream ignores the exit status, so both shells give the same empty answer.
    EXPECT_EQ(stream().text(), R"(ok:"")");
    // What sh makes of a directory differs (bash fails, dash ends with 0 and says nothing);
    // either way nothing is printed, so the patch run answers no lines or its failure text.
    const test::Answer patched = patch("p");
    if (patched.outcome) {
        EXPECT_EQ(patched.text(), "ok:[]");
    } else {
        EXPECT_TRUE(patched.outcome.error().starts_with("패치 적용 실패:\n\n")) << patched.text();
    }
}

TEST_F(LauncherRuns, MissingLauncherOrShell) {
    // Neither this new directory nor its parent holds ulvo.sh, so both commands fail at the lookup
    // with the same text.
    run_in(home / "x" / "y" / "z");
    EXPECT_EQ(stream().text(), "err:ULVO 실행 스크립트(ulvo.sh)를 찾을 수 없습니다.");
    EXPECT_EQ(patch("p").text(), "err:ULVO 실행 스크립트(ulvo.sh)를 찾을 수 없습니다.");

    // Back where the launcher can be found, so the failure below comes from starting sh: PATH will
    // name only an empty directory.
    run_in(platform.app_dir());
    test::TempDir empty;
    set("PATH", empty.path().string());
    EXPECT_EQ(stream().text(), "err:Claude 스트리밍 시작 실패: sh: " + os_error_text(ENOENT));
    EXPECT_EQ(patch("p").text(), "err:ULVO 패치 실행 오류: sh: " + os_error_text(ENOENT));
}

// With SIGCHLD ignored the system reaps every child itself, so waiting for one fails.
TEST_F(LauncherRuns, AFailedWaitIsTheStreamsWaitFailureAndPartOfThePatchStartFailure) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &previous), 0);
    // Both answers are taken as text before the old handler is restored, and the checks come
    // after, so SIGCHLD does not stay ignored for later tests.
    const std::string streamed = stream().text();
    const std::string patched = patch("p").text();
    ::sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_EQ(streamed, "err:프로세스 대기 실패: " + os_error_text(ECHILD));
    // The stream has its own text for a failed wait; the patch uses the prefix it also gives when
    // sh cannot be started.
    EXPECT_EQ(patched, "err:ULVO 패치 실행 오류: " + os_error_text(ECHILD));
}

} // namespace
} // namespace ulvo
