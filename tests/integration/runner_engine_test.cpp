// The query, chat and developer runs against the stand-in's entry script: events in order,
// answers, error texts, diagnostics and the child's arguments and environment.
#include <unistd.h>

#include <stdexcept>

#include "integration/runner_fixture.hpp"
#include "support/captured_stderr.hpp"

namespace ulvo {
namespace {

namespace fs = std::filesystem;
using test::events_of;

class EngineRuns : public test::RunnerTest {
  protected:
    void SetUp() override {
        // The script's location is fixed when the tests are built, so a build that points
        // elsewhere can only skip. The check comes before the base SetUp, and GTEST_SKIP returns
        // from here and keeps the test body from running.
        if (!engine_runs_use_the_standin())
            GTEST_SKIP() << "ULVO_APP_SOURCE_DIR does not point into the stand-in";
        RunnerTest::SetUp();
    }
    // The stand-in writes exactly these chunks in place of its own output.
    void chunks(const Json& list) { set("ULVO_STANDIN_CHUNKS", list.dump()); }
    // The same as JSON text, where "\udcXX" stands for the raw byte XX.
    void raw_chunks(const std::string& json_text) { set("ULVO_STANDIN_CHUNKS", json_text); }
    test::Answer query(const std::string& command = "hello world") {
        return call("execute_ulvo_command", {{"command", command}, {"engine", "claude"}});
    }
};

TEST_F(EngineRuns, QueryStreamsAnswerLinesAndTokenCountsInOrder) {
    test::CapturedStderr diagnostics;
    EXPECT_EQ(query().text(), R"(ok:"claude: hello world")");
    // Marker lines become token events and stay out of the answer, which holds the content line
    // alone. The events keep the order of the lines.
    EXPECT_EQ(events_of(*window), Json::parse(R"([
        ["token-update", [2, 0]], ["streaming-content", "claude: hello world"],
        ["token-update", [2, 3]], ["tokens-final", [2, 3, 5]]])"));
    // The diagnostics repeat each line as it was read, markers included.
    EXPECT_EQ(diagnostics.text(), "[STDOUT_LINE] [TOKEN_UPDATE:input=2,output=0]\n"
                                  "[STDOUT_LINE] claude: hello world\n"
                                  "[STDOUT_LINE] [TOKEN_UPDATE:input=2,output=3]\n"
                                  "[STDOUT_LINE] [TOKENS_FINAL:input=2,output=3,total=5]\n");
    const auto recorded = calls();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]["argv"],
              Json::parse(R"(["query", "hello world", "--engine", "claude"])"));
    // A query runs in the application's own working directory.
    EXPECT_EQ(recorded[0]["cwd"], fs::current_path().string());
}

// A standard error whose reader has gone loses the diagnostics, never the run or the application.
TEST_F(EngineRuns, AStandardErrorWithoutReaderLosesOnlyTheDiagnostics) {
    int fds[2];
    // With the read end closed, a write to this pipe raises SIGPIPE, whose default action ends the
    // process, or fails with EPIPE when the signal is ignored.
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    // Kept so that standard error can be put back before the checks; otherwise the tests that
    // follow would write into the broken pipe.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    set("ULVO_STANDIN_STDERR", "warned");
    const std::string answer = query().text();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    EXPECT_EQ(answer, R"(ok:"claude: hello world")");
    // The same four events as in an undisturbed run.
    EXPECT_EQ(events_of(*window).size(), 4u);
}

TEST_F(EngineRuns, QueryHandlesEveryKindOfMarkerLine) {
    chunks({"[TOKEN_UPDATE:input=120,output=45]\n"
            "[TOKENS_FINAL:input=120,output=45,total=165]\n"
            "[TOKEN_UPDATE:120,45]\n"
            "[TOKEN_UPDATE:input=12, output=3]\n"
            "[TOKEN_UPDATE:input= 12,output=3]\n"
            "[TOKEN_UPDATE:input=-3,output=+4]\n"
            "[TOKEN_UPDATE:input=2147483648,output=1]\n"
            "[TOKEN_UPDATE:input=5,output=7,extra]\n"
            "[TOKENS_FINAL:input=1,output=2]\n"
            "[TOKEN_UPDATE:\n"
            "[TOKEN_UPDATE:]\n"
            "[TOKEN_UPDATE:input=1,output=2\n"
            "[TOKEN_UPDATE:input=1,output=2] \n"
            "[token_update:input=5,output=7]\n"
            "x[TOKEN_UPDATE:input=5,output=7]\n"});
    // A line that starts with a marker's exact prefix is dropped from the answer even when it
    // cannot be read as a marker. Other case, or a character before the bracket, makes it ordinary
    // content.
    EXPECT_EQ(query().text(),
              R"(ok:"[token_update:input=5,output=7]\nx[TOKEN_UPDATE:input=5,output=7]")");
    // Fields are split at commas and matched by name: "120,45" names neither and gives [0, 0], and
    // in "input=12, output=3" the space hides the second name, giving [12, 0]. A named value that
    // is no 32-bit integer, such as " 12" or 2147483648, sends no event. Nor does a marker with
    // too few fields, without its closing bracket or with text after it. Signs are accepted, and
    // extra fields are ignored.
    EXPECT_EQ(events_of(*window), Json::parse(R"([
        ["token-update", [120, 45]], ["tokens-final", [120, 45, 165]], ["token-update", [0, 0]],
        ["token-update", [12, 0]], ["token-update", [-3, 4]], ["token-update", [5, 7]],
        ["streaming-content", "[token_update:input=5,output=7]"],
        ["streaming-content", "x[TOKEN_UPDATE:input=5,output=7]"]])"));
}

TEST_F(EngineRuns, QueryReadsLinesAcrossWritesAndTrimsOnlyTheAnswer) {
    // "sec" and "ond" arrive in separate writes and must become one line. The line of two spaces
    // is sent as an event, the empty line is not, a carriage return before the line feed is
    // dropped, and "last" counts although no line feed follows.
    chunks({"  \n", "first\r\n\nsec", "ond\n", "[TOKEN_UPDATE:input=1,output=1]\n", "last"});
    // The lines are joined first and trimmed as a whole, which removes the leading line of spaces
    // that the window did receive.
    EXPECT_EQ(query().text(), R"(ok:"first\nsecond\nlast")");
    EXPECT_EQ(events_of(*window), Json::parse(R"([
        ["streaming-content", "  "], ["streaming-content", "first"], ["streaming-content", "second"],
        ["token-update", [1, 1]], ["streaming-content", "last"]])"));
}

TEST_F(EngineRuns, QueryWithOnlyMarkersAnswersTheEmptyText) {
    chunks({"[TOKEN_UPDATE:input=1,output=2]\n[TOKENS_FINAL:input=1,output=2,total=3]\n"});
    // An answer without content is a success, not an error.
    EXPECT_EQ(query().text(), R"(ok:"")");
}

TEST_F(EngineRuns, QueryStopsAtALineThatIsNotUtf8) {
    // Written as raw JSON text because a C++ string with the byte FF could not be dumped: the JSON
    // library refuses invalid UTF-8.
    raw_chunks(R"(["before\n", "bad \udcff line\n", "after\n"])");
    EXPECT_EQ(query().text(), "err:라인 읽기 실패: stream did not contain valid UTF-8");
    // Events already sent are not taken back, and nothing after the bad line is read, so "after"
    // does not appear.
    EXPECT_EQ(events_of(*window), Json::parse(R"([["streaming-content", "before"]])"));
}

TEST_F(EngineRuns, QueryFailuresAnswerTheErrorOutputOrTheExitCode) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> controls;
        std::string answer;
    };
    // What decides is whether there is readable error output, not whether it says anything: a lone
    // line feed still selects the first form and is trimmed to nothing. Without error output, or
    // when it is not valid UTF-8, the exit code or the signal is named instead.
    const std::vector<Case> cases = {
        {{{"ULVO_STANDIN_EXIT", "3"}}, "err:AI 엔진 오류 (코드: 3)"},
        {{{"ULVO_STANDIN_EXIT", "2"}, {"ULVO_STANDIN_STDERR", "\n"}}, "err:AI 엔진 오류: "},
        {{{"ULVO_STANDIN_EXIT", "1"}, {"ULVO_STANDIN_STDERR", "  engine down \n"}},
         "err:AI 엔진 오류: engine down"},
        {{{"ULVO_STANDIN_EXIT", "1"}, {"ULVO_STANDIN_STDERR", "bad \xFF"}},
         "err:AI 엔진 오류 (코드: 1)"},
        {{{"ULVO_STANDIN_SIGNAL", "9"}}, "err:AI 엔진 오류 (코드: 시그널 9)"},
    };
    for (const auto& c : cases) {
        for (const auto& [name, value] : c.controls)
            set(name, value);
        EXPECT_EQ(query().text(), c.answer);
        // Cleared after each case, or the error text of one would change the answer of the next.
        for (const auto& [name, value] : c.controls)
            set(name, std::nullopt);
    }
}

TEST_F(EngineRuns, QueryAnswersDespiteErrorOutputThatShowsOnlyAsDiagnostic) {
    set("ULVO_STANDIN_STDERR", "warning: slow\n");
    test::CapturedStderr diagnostics;
    EXPECT_EQ(query().text(), R"(ok:"claude: hello world")");
    const std::string text = diagnostics.text();
    // Two line feeds, because the child's text keeps its own and the diagnostic adds another.
    EXPECT_NE(text.find("[STDERR] warning: slow\n\n"), std::string::npos) << text;
    // The error output is reported in one piece at the end, not mixed in with the lines.
    EXPECT_LT(text.find("[TOKENS_FINAL:"), text.find("[STDERR]")) << "after the output has ended";
}

// The 300000 bytes overfill a pipe, so each of the three runs has to read error output while it
// reads standard output; reading one after the other would leave the child and the application
// waiting for each other.
TEST_F(EngineRuns, EveryStreamedRunSurvivesMoreErrorOutputThanAPipeHolds) {
    set("ULVO_STANDIN_STDERR_FILL", "300000");
    test::CapturedStderr diagnostics;
    EXPECT_EQ(query().text(), R"(ok:"claude: hello world")");
    EXPECT_EQ(call("execute_chat_command", {{"prompt", "hi"}, {"engine", "e"}}).text(),
              R"(ok:"e chat: hi")");
    EXPECT_TRUE(
        call("execute_dev_command",
             {{"prompt", "p"}, {"engine", "e"}, {"autoApprove", false}, {"projectPath", ""}})
            .outcome);
}

TEST_F(EngineRuns, KeysAndSwitchesReachTheChildOnlyThroughItsEnvironment) {
    workspace::UlvoConfig config = workspace::UlvoConfig::defaults();
    config.apiKey = "secret-ulvo-key";
    // An empty key is still passed on, as an empty variable, not left out.
    config.openaiKey = "";
    config.anthropicKey = "secret-anthropic-key";
    config.moonshotKey = "secret-moonshot-key";
    config.enableOmniControl = true;
    config.temperature = 1.0;
    config.piiScrubbingLevel = "strict";
    save_settings(config);
    test::CapturedStderr diagnostics;
    // The three runs are made in this order because the recorded calls are told apart by index
    // below.
    ASSERT_TRUE(query().outcome);
    ASSERT_TRUE(call("execute_chat_command", {{"prompt", "p"}, {"engine", "e"}}).outcome);
    ASSERT_TRUE(call("execute_dev_command",
                     {{"prompt", "p"}, {"engine", "e"}, {"autoApprove", true}, {"projectPath", ""}})
                    .outcome);

    const auto recorded = calls();
    ASSERT_EQ(recorded.size(), 3u);
    // A query gets the keys and the switches. The temperature 1.0 is written as "1", and null
    // marks a variable the child did not have.
    EXPECT_EQ(recorded[0]["env"],
              Json::parse(R"({"ULVO_AI_KEY": "secret-ulvo-key", "OPENAI_API_KEY": "",
        "ANTHROPIC_API_KEY": "secret-anthropic-key", "MOONSHOT_API_KEY": "secret-moonshot-key", "ULVO_OMNI": "true",
        "ULVO_TEMP": "1", "ULVO_PII_LEVEL": "strict", "ULVO_AUTO_CREATE": null, "PYTHONUNBUFFERED": null})"));
    // Chat gets the same keys but none of the switches.
    EXPECT_EQ(recorded[1]["env"],
              Json::parse(R"({"ULVO_AI_KEY": "secret-ulvo-key", "OPENAI_API_KEY": "",
        "ANTHROPIC_API_KEY": "secret-anthropic-key", "MOONSHOT_API_KEY": "secret-moonshot-key", "ULVO_OMNI": null,
        "ULVO_TEMP": null, "ULVO_PII_LEVEL": null, "ULVO_AUTO_CREATE": null, "PYTHONUNBUFFERED": null})"));
    // Python buffers its output when it goes to a pipe; this variable turns that off, so that the
    // developer run can forward output as it is written.
    EXPECT_EQ(recorded[2]["env"]["PYTHONUNBUFFERED"], "1");
    EXPECT_EQ(recorded[2]["env"]["ULVO_TEMP"], nullptr);
    // Process arguments can be seen in a process listing, so no key may appear there; each test
    // key contains "secret" to make the search simple.
    for (const auto& r : recorded)
        EXPECT_EQ(r["argv"].dump().find("secret"), std::string::npos);
    EXPECT_EQ(diagnostics.text().find("secret"), std::string::npos);
}

TEST_F(EngineRuns, TheDefaultTemperatureIsWrittenInPlainDecimal) {
    save_settings(workspace::UlvoConfig::defaults());
    ASSERT_TRUE(query().outcome);
    // Printed with 17 digits the value would read 0.69999999999999996.
    EXPECT_EQ(calls().at(0)["env"]["ULVO_TEMP"], "0.7");
}

TEST_F(EngineRuns, AMissingInterpreterIsAStartFailureOfEachRun) {
    // An empty folder as PATH makes the search for python3 fail, whatever is installed on the
    // machine.
    test::TempDir empty;
    set("PATH", empty.path().string());
    // The detail names the program that is missing.
    const std::string not_found = "python3: " + os_error_text(ENOENT);
    EXPECT_EQ(query().text(), "err:ULVO 실행 실패: " + not_found);
    EXPECT_EQ(call("execute_chat_command", {{"prompt", "p"}, {"engine", "e"}}).text(),
              "err:Chat 실행 실패: " + not_found);
    EXPECT_EQ(call("execute_dev_command",
                   {{"prompt", "p"}, {"engine", "e"}, {"autoApprove", false}, {"projectPath", ""}})
                  .text(),
              "err:Dev 실행 실패: " + not_found);
}

TEST_F(EngineRuns, ChatSendsEveryNonEmptyLineMarkersIncluded) {
    test::CapturedStderr diagnostics;
    EXPECT_EQ(call("execute_chat_command", {{"prompt", "안녕"}, {"engine", "claude"}}).text(),
              R"(ok:"claude chat: 안녕")");
    EXPECT_EQ(calls().at(0)["argv"], Json::parse(R"(["chat", "안녕", "--engine", "claude"])"));
    chunks({"[TOKEN_UPDATE:input=1,output=2]\n\n", "two\r\n"});
    EXPECT_EQ(call("execute_chat_command", {{"prompt", "p"}, {"engine", "e"}}).text(),
              R"(ok:"[TOKEN_UPDATE:input=1,output=2]\ntwo")");
    // A marker is plain text to a chat and is sent like any other line. The first event belongs to
    // the earlier call, since the window keeps collecting.
    EXPECT_EQ(events_of(*window), Json::parse(R"([["chat-streaming", "claude chat: 안녕"],
        ["chat-streaming", "[TOKEN_UPDATE:input=1,output=2]"], ["chat-streaming", "two"]])"));
    EXPECT_EQ(diagnostics.text(), "") << "the chat run writes no line diagnostics";
}

TEST_F(EngineRuns, ChatFailures) {
    set("ULVO_STANDIN_EXIT", "1");
    // Unlike a query, a chat does not fall back to the exit code: without error output the text
    // after the colon is empty.
    EXPECT_EQ(call("execute_chat_command", {{"prompt", "p"}, {"engine", "e"}}).text(),
              "err:Chat 오류: ");
    set("ULVO_STANDIN_STDERR", "\n no engine \n");
    EXPECT_EQ(call("execute_chat_command", {{"prompt", "p"}, {"engine", "e"}}).text(),
              "err:Chat 오류: no engine");
    set("ULVO_STANDIN_EXIT", std::nullopt);
    // The exit setting was cleared just before, so the child itself succeeds and the error comes
    // from the byte FE in its output. The error text still set from the previous step does not
    // show up in the answer.
    raw_chunks(R"(["\udcfe\n"])");
    EXPECT_EQ(call("execute_chat_command", {{"prompt", "p"}, {"engine", "e"}}).text(),
              "err:라인 읽기 실패: stream did not contain valid UTF-8");
}

// A window whose page is gone: every emit throws.
class ClosedWindow final : public Window {
  public:
    void emit(std::string_view, const Json&) override { throw std::runtime_error("page closed"); }
    std::string label() const override { return "main"; }
};

TEST_F(EngineRuns, AFailedEventIsADiagnosticAndTheRunGoesOn) {
    const auto closed = std::make_shared<ClosedWindow>();
    const auto call_on_closed = [&](const std::string& name, const Json& args) {
        // Makes the call with the closed window in place of the fixture's and waits for its
        // answer.
        return test::PendingCall(name, args, app, closed).get().text();
    };
    test::CapturedStderr diagnostics;
    EXPECT_EQ(call_on_closed("execute_ulvo_command", {{"command", "a"}, {"engine", "e"}}),
              R"(ok:"e: a")");
    EXPECT_EQ(call_on_closed("execute_chat_command", {{"prompt", "b"}, {"engine", "e"}}),
              R"(ok:"e chat: b")");
    EXPECT_EQ(call_on_closed(
                  "execute_dev_command",
                  {{"prompt", "c"}, {"engine", "e"}, {"autoApprove", false}, {"projectPath", ""}}),
              R"(ok:"dev e: c\nauto-approve: false\ndone")");
    // Read once after the three runs, so the search below covers the event names of both the query
    // and the chat.
    const std::string text = diagnostics.text();
    for (const char* line :
         {"[EMIT_ERROR] token-update: page closed\n",
          "[EMIT_ERROR] streaming-content: page closed\n",
          "[EMIT_ERROR] tokens-final: page closed\n", "[EMIT_ERROR] chat-streaming: page closed\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("dev-streaming"), std::string::npos)
        << "the developer run ignores failed events";
}

// Adds a helper for the developer run, whose output is not gathered into lines before it is sent:
// each read is split on its own, and only the answer is built from the whole text.
class DevRuns : public EngineRuns {
  protected:
    test::Answer dev(bool auto_approve, const std::string& project_path,
                     const std::string& prompt = "build it") {
        return call("execute_dev_command", {{"prompt", prompt},
                                            {"engine", "codex"},
                                            {"autoApprove", auto_approve},
                                            {"projectPath", project_path}});
    }
};

TEST_F(DevRuns, ForwardsEachReadSplitIntoLinesPartialLinesIncluded) {
    chunks({"a\nb", "c\n"});
    set("ULVO_STANDIN_PAUSE_MS", "300"); // two separate reads
    // The reads are "a\nb" and "c\n". The events split them into "a", "b" and "c", while the
    // answer joins the text to "a\nbc". Without the pause both could arrive in one read and "bc"
    // would be a single event.
    EXPECT_EQ(dev(false, "").text(), R"(ok:"a\nbc")");
    EXPECT_EQ(
        events_of(*window),
        Json::parse(R"([["dev-streaming", "a"], ["dev-streaming", "b"], ["dev-streaming", "c"]])"));
}

TEST_F(DevRuns, DecodesEachReadOnItsOwn) {
    // 한 is ED 95 9C; cut after two bytes, each piece becomes a replacement character.
    raw_chunks(R"(["\udced\udc95", "\udc9c\n", "\n\r\n\n"])");
    set("ULVO_STANDIN_PAUSE_MS", "300");
    // The bytes are decoded before they are joined, so the answer shows the two replacement
    // characters as well. The last chunk holds nothing but line ends; it sends no event and is
    // trimmed away.
    EXPECT_EQ(dev(false, "").text(), R"(ok:"��")");
    EXPECT_EQ(events_of(*window),
              Json::parse(R"([["dev-streaming", "�"], ["dev-streaming", "�"]])"));
}

TEST_F(DevRuns, ArgumentsAndWorkingDirectoryFollowTheSwitchAndTheProjectPath) {
    fs::create_directories("projects/site");
    // A link, so that the path as given and the folder it leads to can be told apart in the
    // checks.
    fs::create_symlink(fs::absolute("projects/site"), "linked");
    test::CapturedStderr diagnostics;

    EXPECT_EQ(dev(false, "").text(), R"(ok:"dev codex: build it\nauto-approve: false\ndone")");
    EXPECT_EQ(dev(true, "linked").text(),
              R"(ok:"dev codex: build it\nauto-approve: true\noutput-dir: linked\ndone")");
    // A project path that does not exist is no error; the child is expected to deal with it.
    EXPECT_TRUE(dev(false, "no/such/dir").outcome);
    const auto recorded = calls();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0]["argv"], Json::parse(R"(["dev", "build it", "--engine", "codex"])"));
    EXPECT_EQ(recorded[0]["cwd"], fs::current_path().string());
    EXPECT_EQ(
        recorded[1]["argv"],
        Json::parse(
            R"(["dev", "build it", "--engine", "codex", "--auto-approve", "--output-dir", "linked"])"));
    // The argument keeps the path as the caller wrote it, while the child runs in the folder
    // behind the link.
    EXPECT_EQ(recorded[1]["cwd"], fs::canonical("projects/site").string());
    EXPECT_EQ(
        recorded[2]["argv"],
        Json::parse(R"(["dev", "build it", "--engine", "codex", "--output-dir", "no/such/dir"])"));
    // A child cannot start in a missing folder, so it runs in the application's working directory
    // and learns of the path through --output-dir alone.
    EXPECT_EQ(recorded[2]["cwd"], fs::current_path().string());

    const auto events = window->events();
    ASSERT_EQ(events.size(), 3u + 4u + 4u);
    EXPECT_EQ(events[3].second, "dev codex: build it");
    EXPECT_EQ(events[5].second, "output-dir: linked");
    EXPECT_EQ(diagnostics.text(), "[DEV_COMMAND] 시작: engine=codex, auto_approve=false\n"
                                  "[DEV_COMMAND] 종료: success=true\n"
                                  "[DEV_COMMAND] 시작: engine=codex, auto_approve=true\n"
                                  "[DEV_COMMAND] 종료: success=true\n"
                                  "[DEV_COMMAND] 시작: engine=codex, auto_approve=false\n"
                                  "[DEV_COMMAND] 종료: success=true\n");
}

TEST_F(DevRuns, AFailingChildAnswersItsOutputAndErrorUntrimmed) {
    chunks({"x"});
    set("ULVO_STANDIN_STDERR", "y");
    set("ULVO_STANDIN_EXIT", "1");
    test::CapturedStderr diagnostics;
    // The answer is a fixed heading, then the standard output and the error output with nothing
    // between them: "x" and "y" give "xy".
    EXPECT_EQ(dev(false, "").text(), "err:Dev 오류\n\nxy");
    EXPECT_NE(diagnostics.text().find("[DEV_COMMAND] 종료: success=false\n"), std::string::npos);
    set("ULVO_STANDIN_EXIT", std::nullopt);
    set("ULVO_STANDIN_SIGNAL", "9");
    // Death by a signal gives the same text as an exit code of 1; neither is named in the answer.
    EXPECT_EQ(dev(false, "").text(), "err:Dev 오류\n\nxy");
}

// Empty lines send no events, with or without a carriage return, and the answer is trimmed to an
// empty success.
TEST_F(DevRuns, OutputOfOnlyLineFeedsSendsNoEvents) {
    chunks({"\n\n", "\r\n"});
    EXPECT_EQ(dev(false, "").text(), R"(ok:"")");
    EXPECT_TRUE(window->events().empty());
}

} // namespace
} // namespace ulvo
