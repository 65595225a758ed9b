// All 27 runner commands through the ulvo-invoke binary against the stand-in: the event lines
// in order, then the answer line.
#include <sstream>

#include "integration/runner_fixture.hpp"

namespace ulvo {
namespace {

namespace fs = std::filesystem;

// Commands are run by starting the ulvo-invoke binary as a child, with the command name and its
// JSON arguments as two arguments. Each line it prints is parsed as JSON, and the tests compare
// the whole list with the expected events and final answer, so a missing, extra or misplaced line
// fails. Standard error is kept apart, both for the diagnostics test and to explain failures. The
// fixture's variables reach the binary through the inherited environment, which is why they are
// set before the first call.
class InvokeRunner : public test::RunnerTest {
  protected:
    struct Run {
        std::vector<Json> lines;
        std::string err;
    };

    void SetUp() override {
        if (!engine_runs_use_the_standin())
            GTEST_SKIP() << "ULVO_APP_SOURCE_DIR does not point into the stand-in";
        RunnerTest::SetUp();
    }

    Run invoke(const std::string& command, const Json& args) {
        ProcessRequest request{
            ULVO_INVOKE_PATH, {command, args.dump()}, {}, platform.app_dir(), std::nullopt};
        const auto result = run_collected(request);
        Run run;
        // EXPECT is used because the ASSERT macros return without a value and only compile in void
        // functions. A command that started but failed still has its lines and error text
        // collected below.
        EXPECT_TRUE(result && result->exit.success()) << command;
        // Without a result there is nothing to read; the empty Run then fails the caller's
        // comparison as well.
        if (!result) return run;
        run.err = result->err;
        std::istringstream lines(result->out);
        // Each line has to be a complete JSON value. Json::parse throws on anything else, so stray
        // text on standard output fails the test.
        for (std::string line; std::getline(lines, line);)
            run.lines.push_back(Json::parse(line));
        return run;
    }
};

TEST_F(InvokeRunner, StreamingCommandsPrintTheirEventsInOrderThenTheAnswer) {
    // This path is known only at run time, so the dev case builds its expected lines from objects,
    // while the other cases parse fixed text.
    const fs::path project = platform.root() / "project";
    fs::create_directories(project);
    struct Case {
        const char* command;
        Json args;
        Json lines;
    };
    // In the first case the figures agree with the word counts: "hello world" has 2, "claude:
    // hello world" has 3, and the final event adds their sum, 5.
    const std::vector<Case> cases = {
        {"execute_ulvo_command",
         {{"command", "hello world"}, {"engine", "claude"}},
         Json::parse(R"([
            {"event": "token-update", "payload": [2, 0]},
            {"event": "streaming-content", "payload": "claude: hello world"},
            {"event": "token-update", "payload": [2, 3]},
            {"event": "tokens-final", "payload": [2, 3, 5]},
            {"ok": "claude: hello world"}])")},
        {"execute_chat_command", {{"prompt", "hi"}, {"engine", "claude"}}, Json::parse(R"([
            {"event": "chat-streaming", "payload": "claude chat: hi"}, {"ok": "claude chat: hi"}])")},
        {"execute_dev_command",
         {{"prompt", "p"},
          {"engine", "codex"},
          {"autoApprove", true},
          {"projectPath", project.string()}},
         Json::array(
             {Json{{"event", "dev-streaming"}, {"payload", "dev codex: p"}},
              Json{{"event", "dev-streaming"}, {"payload", "auto-approve: true"}},
              Json{{"event", "dev-streaming"}, {"payload", "output-dir: " + project.string()}},
              Json{{"event", "dev-streaming"}, {"payload", "done"}},
              Json{{"ok", "dev codex: p\nauto-approve: true\noutput-dir: " + project.string() +
                              "\ndone"}}})},
        {"execute_claude_stream",
         {{"query", "q"}, {"model", "m"}},
         Json::parse(R"([{"ok": "m: q\n"}])")},
        {"apply_patch",
         {{"responseText", "made.txt\n<<<< SEARCH\n====\nnew\n>>>> REPLACE\n"}},
         Json::parse(R"([{"ok": ["created: made.txt"]}])")},
    };
    for (const auto& c : cases) {
        const Run run = invoke(c.command, c.args);
        // The vector becomes one JSON array, so a single comparison covers the number of lines,
        // their order and their content.
        EXPECT_EQ(Json(run.lines), c.lines) << c.command << "\n" << run.err;
    }
    // The patch names a relative path, and the file lands in the platform root although the binary
    // was started in the application directory.
    EXPECT_TRUE(fs::exists(platform.root() / "made.txt"));
}

TEST_F(InvokeRunner, DiagnosticsGoToStandardError) {
    const Run query =
        invoke("execute_ulvo_command", {{"command", "hello world"}, {"engine", "claude"}});
    // Only this line is searched for, so other diagnostics may surround it. The dev command below
    // is compared whole, and one more line there would fail.
    EXPECT_NE(query.err.find("[STDOUT_LINE] claude: hello world\n"), std::string::npos)
        << query.err;
    const Run dev =
        invoke("execute_dev_command",
               {{"prompt", "p"}, {"engine", "e"}, {"autoApprove", false}, {"projectPath", ""}});
    EXPECT_EQ(
        dev.err,
        "[DEV_COMMAND] 시작: engine=e, auto_approve=false\n[DEV_COMMAND] 종료: success=true\n");
}

TEST_F(InvokeRunner, EveryCliCommandAnswers) {
    // Each entry is paired by position with an answer in the expected array, so a new command
    // needs a row at the same index in both. Keep show_installed after the uninstall commands,
    // since its answer lists nothing installed. The name hides the fixture's calls() in this test.
    const std::vector<std::pair<const char*, Json>> calls = {
        {"status_ulvo_models", Json::object()},
        {"list_ulvo_models", Json::object()},
        {"install_ulvo_models", {{"model", "ulvo-coder-7b"}}},
        {"chat_with_ulvo_model", {{"model", "ulvo-coder-7b"}, {"message", "hi"}}},
        {"llm_train", {{"dataset", "d"}, {"epochs", 2}}},
        {"llm_generate", {{"prompt", "p"}, {"model", "m"}, {"maxTokens", 16}}},
        {"llm_benchmark", {{"model", "m"}}},
        {"llm_load_pretrained", {{"model", "m"}}},
        {"domain_run", {{"domain", "d"}, {"query", "q"}}},
        {"domain_finetune", {{"dataset", "d"}, {"outputModel", "o"}}},
        {"domain_fact_check", {{"statement", "s"}, {"category", "c"}}},
        {"domain_snappo_reward", {{"trajectory", "t"}}},
        {"domain_deploy_stack", {{"template", "t"}, {"region", "r"}}},
        {"browse_skills", Json::object()},
        {"install_skill", {{"skillId", "doc-writer"}}},
        {"uninstall_skill", {{"skillId", "doc-writer"}}},
        {"browse_connectors", Json::object()},
        {"install_connector", {{"connectorId", "slack"}}},
        {"uninstall_connector", {{"connectorId", "slack"}}},
        {"show_installed", Json::object()},
        {"execute_sub_agent", {{"goal", "g"}, {"agents", "a"}}},
        {"run_autonomous_agent", {{"goal", "g"}, {"maxIterations", 3}}},
    };
    // The json delimiter is needed because texts such as "(max tokens 16)" contain a closing
    // parenthesis followed by a quote, which would end a plain raw string early.
    const Json expected = Json::parse(R"json([
        "model service: ready\nmodels available: 3", "ulvo-coder-7b\nulvo-chat-3b\nulvo-embed-small",
        "installed ulvo-coder-7b", "ulvo-coder-7b: hi", "trained on d for 2 epochs", "m: p (max tokens 16)",
        "benchmark m: 42.0 tokens/s", "loaded pretrained m", "[d] q", "fine-tuned d into o", "c: unverified: s",
        "reward: 0.1", "deployed t to r", "code-review: Code Review\ntest-writer: Test Writer\ndoc-writer: Doc Writer",
        "installed skill doc-writer", "uninstalled skill doc-writer", "github: GitHub\nslack: Slack\njira: Jira",
        "installed connector slack", "uninstalled connector slack", "skills: (none)\nconnectors: (none)",
        "{\"goal\": \"g\", \"agents\": [\"a\"], \"results\": [{\"agent\": \"a\", \"status\": \"done\", \"summary\": \"a: g\"}]}",
        "goal: g\niterations: 3\nstatus: completed"])json");
    // The loop indexes both lists with one counter, so unequal sizes must stop the test here.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Run run = invoke(calls[i].first, calls[i].second);
        // Exactly one line is allowed, the answer, with no events before it. Index 7, for example,
        // pairs llm_load_pretrained with "loaded pretrained m". The execute_sub_agent answer is
        // JSON carried as text, so it is expected as a string and not as an object.
        EXPECT_EQ(Json(run.lines), Json::array({Json{{"ok", expected[i]}}}))
            << calls[i].first << "\n"
            << run.err;
    }
}

} // namespace
} // namespace ulvo
