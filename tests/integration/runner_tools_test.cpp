// Security scan and patches, developer tools, agents and OAuth, the accelerator report, images
// and the Amazon Q question, against the stand-in platform as real children.
#include <fstream>

#include "integration/runner_fixture.hpp"

namespace ulvo {
namespace {

namespace fs = std::filesystem;

// Runs runner commands by name as real child processes and checks two sides of each exchange: the
// answer that comes back, and the entry, arguments and working directory that the child recorded.
// A test usually makes one plain call first, then steers the platform through environment controls
// and calls again to reach failures and fallbacks. The controls are shared state: a value set by
// one step stays for later steps until it is overwritten or set to nullopt, so the order of steps
// within a test matters. Whole answers are mostly compared as one line of text, which pins the
// messages down to their newlines.
class Tools : public test::RunnerTest {
  protected:
    // A sibling of the home directory, not a child of it. The initializer may read `home` because
    // base class members are constructed before this one.
    fs::path scan_dir = home.parent_path() / "scanned";

    void SetUp() override {
        // The base setup has to come first, since the steps below build on the fixture it
        // prepares.
        RunnerTest::SetUp();
        // The application runs one level below the root, where the entry script is importable.
        run_in(platform.app_dir());
        // The directory must exist before a scan is pointed at it, even in tests that put no file
        // there.
        fs::create_directories(scan_dir);
        set("ULVO_STANDIN_SCAN_DIR", scan_dir.string());
    }

    // Controls that act on one entry of the stand-in only.
    void make(const std::string& entry,
              std::initializer_list<std::pair<const char*, std::string>> controls) {
        set("ULVO_STANDIN_TARGET", entry);
        // Only the named controls are written. Controls from an earlier call keep their values and
        // now apply to the new entry, so a test has to clear those it no longer wants.
        for (const auto& [name, value] : controls)
            set(std::string("ULVO_STANDIN_") + name, value);
    }

    // Walks the whole record and keeps the latest match, so earlier calls to the same entry do not
    // disturb a check. If the entry never ran the result is null, and a comparison with its "args"
    // fails instead of passing by accident.
    Json last_call(const std::string& entry) {
        Json found;
        for (const auto& call : calls())
            if (call["entry"] == entry) found = call;
        return found;
    }

    // A successful value is dumped as compact JSON, so a string answer shows its quotes and
    // escapes: a bare summary reads ok:"summary".
    std::string text(const std::string& name, const Json& args = Json::object()) {
        return call(name, args).text();
    }

    // PATH without the interpreters of this test.
    void without_python() { set("PATH", "/nonexistent"); }
};

// ---- security -----------------------------------------------------------------------------

TEST_F(Tools, ScanAnswersItsSummaryAndWritesTheReport) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the scan starts.
    std::ofstream(scan_dir / "settings.py") << "API_KEY = 'sk-abcdefghijklmnopqrstuvwxyz123456'\n";
    const test::Answer answer = call("run_security_scan", Json::object());
    ASSERT_TRUE(answer.outcome) << answer.text();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The rest of the summary is left open.
    EXPECT_EQ(answer.outcome->get<std::string>().rfind("Security scan completed", 0), 0u)
        << answer.text();
    EXPECT_EQ(last_call("cli.security.scan")["argv"],
              Json::parse(R"(["security","scan","--no-patch"])"));
    // The child runs in the platform root although the test itself runs in the application
    // directory, so the working directory is not simply inherited.
    EXPECT_EQ(fs::path(last_call("cli.security.scan")["cwd"].get<std::string>()), platform.root());
    const Json report =
        Json::parse(*read_text_file(platform.root() / "security_reports" / "latest_report.json"));
    EXPECT_TRUE(report.contains("score") && report.contains("secrets") &&
                report.contains("generated_at"));
    // The report comes back as a JSON string holding the file's text, not as an object: the first
    // five characters are ok:, a quote and the brace.
    EXPECT_EQ(text("load_security_report").substr(0, 5), "ok:\"{");
}

TEST_F(Tools, ScanFailures) {
    // Output of blanks alone counts as no output. The error then quotes just the last line of
    // standard error, so "warn" is dropped and "boom" stays.
    make("cli.security.scan", {{"STDOUT", " \n"}, {"STDERR", "warn\nboom\n"}, {"EXIT", "1"}});
    EXPECT_EQ(text("run_security_scan"), "err:스캔 실패: boom");
    // Usable output outweighs the exit status: status 2 with a summary is still a success, and the
    // trailing newline is trimmed.
    make("cli.security.scan", {{"STDOUT", "summary\n"}, {"STDERR", ""}, {"EXIT", "2"}});
    EXPECT_EQ(text("run_security_scan"), R"(ok:"summary")");
    // Windows line endings must not leak into the message, so "last" arrives without its carriage
    // return.
    make("cli.security.scan", {{"STDOUT", ""}, {"STDERR", "a\r\nlast\r\n"}, {"EXIT", "3"}});
    EXPECT_EQ(text("run_security_scan"), "err:스캔 실패: last");
    set("HOME", std::nullopt);
    // With HOME unset the message has a different prefix from that of a scan that ran and failed.
    // Only this prefix is fixed here.
    EXPECT_EQ(text("run_security_scan").rfind("err:스캔 실행 오류: ", 0), 0u);
}

TEST_F(Tools, PatchesJoinTheirTypesAndScanAgainAfterwards) {
    const test::Answer answer =
        call("apply_security_patches", Json{{"patchTypes", {"secrets", "vulns"}}});
    ASSERT_TRUE(answer.outcome) << answer.text();
    EXPECT_TRUE(Json::parse(answer.outcome->get<std::string>()).contains("patched"));
    // One command leaves two records, the patch and the scan that follows it. They are read from
    // the end, so that calls recorded earlier would not shift the positions.
    const auto all = calls();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2]["entry"], "auto_patch");
    // The list becomes a single comma-joined argument, not one argument per type.
    EXPECT_EQ(all[all.size() - 2]["argv"], Json::parse(R"(["--types","secrets,vulns"])"));
    EXPECT_EQ(all.back()["entry"], "cli.security.scan");

    // Empty output with status 0 is a success here and answers an empty string.
    make("auto_patch", {{"STDOUT", ""}, {"EXIT", "0"}});
    EXPECT_EQ(text("apply_security_patches", Json{{"patchTypes", Json::array()}}), R"(ok:"")");
    // An empty list still passes the option with an empty value; neither of the two arguments is
    // left out.
    EXPECT_EQ(last_call("auto_patch")["argv"], Json::parse(R"(["--types",""])"));
    // Unlike the scan, a failed patch hands on standard error whole, including its final newline.
    make("auto_patch", {{"STDERR", "no patches\n"}, {"EXIT", "4"}});
    EXPECT_EQ(text("apply_security_patches", Json{{"patchTypes", {"secrets"}}}),
              "err:패치 실패: no patches\n");
}

TEST_F(Tools, ReportIsReadUnchangedOrItsPathNamed) {
    const fs::path report = platform.root() / "security_reports" / "latest_report.json";
    // No scan has run yet, so the file is absent. The message names the full path and the system's
    // reason.
    EXPECT_EQ(text("load_security_report"), "err:리포트 파일 읽기 실패 (" + report.string() +
                                                "): No such file or directory (os error 2)");
    fs::create_directories(report.parent_path());
    // Text that is not JSON shows that the report is never parsed on the way. The newline survives
    // and appears escaped in the dumped string.
    std::ofstream(report) << "not json\n";
    EXPECT_EQ(text("load_security_report"), R"(ok:"not json\n")");
}

TEST_F(Tools, SingleFileScanKeepsThePathAndAnswersTheOutputAsText) {
    // Mixes a space, both kinds of quote and a backslash, characters that would break if the path
    // were pasted into a shell line or a source text.
    const std::string path = "dir/it's a \\ \"file\".py";
    const test::Answer answer = call("perform_security_scan", Json{{"filepath", path}});
    ASSERT_TRUE(answer.outcome) << answer.text();
    EXPECT_EQ(last_call("perform_security_scan")["args"], Json::array({path}));
    // Collects the keys in iteration order. The expected order is not alphabetical, so a JSON type
    // that sorted its keys would fail here.
    std::vector<std::string> keys;
    for (auto it = answer.outcome->begin(); it != answer.outcome->end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"status", "filepath", "vulnerabilities"}));
    EXPECT_EQ((*answer.outcome)["filepath"], path);
    // The child's output is passed on as text, even where it could be read as JSON.
    EXPECT_TRUE((*answer.outcome)["vulnerabilities"].is_string());
    // With a failing status the printed output becomes the error text, untrimmed, so partial
    // results are not answered as a success.
    make("perform_security_scan", {{"STDOUT", "partial\n"}, {"EXIT", "1"}});
    EXPECT_EQ(text("perform_security_scan", Json{{"filepath", "x"}}),
              "err:보안 스캔 오류: partial\n");
}

// ---- developer tools ----------------------------------------------------------------------

TEST_F(Tools, CodeReviewHandsOverExactTextsAndAnswersTrimmedOutput) {
    // Covers quotes, a backslash right before a line break, and non-ASCII text; the child must
    // receive the same characters.
    const std::string notes = "it's \"quoted\"\\\nnext line 한글";
    const test::Answer answer =
        call("perform_code_review", Json{{"filepath", "a'b.py"}, {"notes", notes}});
    ASSERT_TRUE(answer.outcome) << answer.text();
    EXPECT_EQ(last_call("perform_code_review")["args"], Json::array({"a'b.py", notes}));
    EXPECT_EQ((*answer.outcome)["status"], "completed");
    EXPECT_EQ((*answer.outcome)["filepath"], "a'b.py");
    const std::string result = (*answer.outcome)["result"];
    EXPECT_NE(result.find("a'b.py"), std::string::npos) << result;
    // The review output is trimmed before it goes into the answer, in contrast to the error texts,
    // which keep their newline.
    EXPECT_NE(result.back(), '\n') << "trimmed";

    // Setting the exit status alone makes the entry end without printing. Status 0 with no output
    // still counts as completed, with an empty result.
    make("perform_code_review", {{"EXIT", "0"}});
    EXPECT_EQ(text("perform_code_review", Json{{"filepath", "f"}, {"notes", ""}}),
              R"(ok:{"status":"completed","filepath":"f","result":""})");
}

TEST_F(Tools, JsonToolsAnswerThePrintedValueOrTheFallback) {
    const Json tests = Json::array({"back\\slash", "quote\"'", "line\nbreak"});
    const test::Answer answer = call("generate_and_run_tests", Json{{"tests", tests}});
    ASSERT_TRUE(answer.outcome) << answer.text();
    // The whole list arrives as one argument, hence the array inside an array.
    EXPECT_EQ(last_call("generate_and_run_tests")["args"], Json::array({tests}));
    EXPECT_TRUE(answer.outcome->contains("total"));

    ASSERT_TRUE(call("generate_and_run_tests", Json{{"tests", Json::array()}}).outcome);
    // An empty list is still one argument, [[]], and not a call without arguments.
    EXPECT_EQ(last_call("generate_and_run_tests")["args"], Json::parse("[[]]"));

    const Json workflow = Json::parse(R"({"zeta":1,"alpha":{"b":2,"a":1}})");
    ASSERT_TRUE(call("execute_orchestration", Json{{"orchestration", workflow}}).outcome);
    // Comparing the dumped texts also checks key order: "zeta" has to stay ahead of "alpha", and
    // "b" ahead of "a".
    EXPECT_EQ(last_call("execute_orchestrated_workflow")["args"][0].dump(), workflow.dump());

    // This text is printed ahead of the usual JSON, so the output as a whole no longer parses. The
    // answer then falls back to a completed status with the entire output as its message.
    make("generate_documentation", {{"STDOUT", "working...\n"}});
    const test::Answer fallback = call("generate_documentation", Json{{"docs", Json::array({1})}});
    ASSERT_TRUE(fallback.outcome) << fallback.text();
    EXPECT_EQ((*fallback.outcome)["status"], "completed");
    EXPECT_EQ((*fallback.outcome)["message"].get<std::string>().rfind("working...\n{", 0), 0u);

    set("ULVO_STANDIN_STDOUT", std::nullopt);
    // Silence with status 0 takes the same fallback, with an empty message. The STDOUT control had
    // to be cleared first, or its text would show up here.
    make("execute_orchestrated_workflow", {{"EXIT", "0"}});
    EXPECT_EQ(text("execute_orchestration", Json{{"orchestration", nullptr}}),
              R"(ok:{"status":"completed","message":""})");
    // The fallback is for successful runs only; a failing status turns the same kind of output
    // into an error.
    make("generate_and_run_tests", {{"STDOUT", "one line\n"}, {"EXIT", "1"}});
    EXPECT_EQ(text("generate_and_run_tests", Json{{"tests", Json::array()}}),
              "err:테스트 실행 오류: one line\n");
}

TEST_F(Tools, ToolsNeedTheirInterpreter) {
    without_python();
    // Each row holds a command, valid arguments for it and the word its error begins with. These
    // tools look for python3, while the agent, OAuth and accelerator commands below look for
    // python3.12.
    for (const auto& [name, args, word] :
         {std::tuple{"perform_code_review", Json{{"filepath", "f"}, {"notes", ""}}, "코드 리뷰"},
          std::tuple{"generate_and_run_tests", Json{{"tests", Json::array()}}, "테스트 실행"},
          std::tuple{"generate_documentation", Json{{"docs", Json::array()}}, "문서화 생성"},
          std::tuple{"execute_orchestration", Json{{"orchestration", 1}}, "다중 에이전트 조율"},
          std::tuple{"perform_security_scan", Json{{"filepath", "f"}}, "보안 스캔"}}) {
        EXPECT_EQ(text(name, args), std::string("err:") + word +
                                        " 실패: python3: No such file or directory (os error 2)");
    }
}

// ---- agents, OAuth, accelerator -------------------------------------------------------------

std::vector<std::string> ids_of(const test::Answer& answer) {
    // A failed call gives an empty list, so comparing it with expected ids fails cleanly instead
    // of reading a missing value.
    std::vector<std::string> ids;
    if (answer.outcome)
        for (const auto& agent : *answer.outcome)
            ids.push_back(agent["id"]);
    return ids;
}

// These ids differ from the ones the platform reports, so a test can tell which source an answer
// came from.
const std::vector<std::string> k_built_in = {"agent_claude", "agent_researcher", "agent_backend",
                                             "agent_frontend", "agent_qa"};

TEST_F(Tools, DiscoveryFallsBackToTheBuiltInAgents) {
    // No control is set yet, so this is the platform's own list and not the fallback.
    const test::Answer found = call("discover_agents", Json::object());
    EXPECT_EQ(ids_of(found),
              (std::vector<std::string>{"agent_architect", "agent_reviewer", "agent_docs"}));
    // A missing path is answered as an explicit null, not as a left-out key.
    EXPECT_EQ((*found.outcome)[2]["path"], nullptr);
    EXPECT_EQ(fs::path(last_call("ecosystem.discover_agents")["cwd"].get<std::string>()),
              platform.root());

    // The shortest entry used here that is accepted. The last fallback row is the same entry
    // without "description", and that is enough to reject the list.
    const Json valid =
        Json::parse(R"([{"id":"x","name":"n","category":"c","status":"s","description":"d"}])");
    const std::pair<const char*, std::string> fallbacks[] = {
        {"STDOUT", "log line\n"}, // printed before the JSON
        {"RAISE", "boom"},
        {"RESULT", "[]"},
        {"RESULT", R"([{"id":"x","name":"n","category":"c","status":"s"}])"},
    };
    // Each control is cleared at the end of its round; otherwise the next round would fail for two
    // reasons at once and prove nothing about its own.
    for (const auto& [control, value] : fallbacks) {
        make("ecosystem.discover_agents", {{control, value}});
        EXPECT_EQ(ids_of(call("discover_agents", Json::object())), k_built_in)
            << control << " " << value;
        set(std::string("ULVO_STANDIN_") + control, std::nullopt);
    }
    // Printed, then exit status 1: the array still counts.
    set("ULVO_STANDIN_RESULT", std::nullopt);
    make("ecosystem.discover_agents", {{"STDOUT", valid.dump() + "\n"}, {"EXIT", "1"}});
    EXPECT_EQ(ids_of(call("discover_agents", Json::object())), std::vector<std::string>{"x"});
    // An interpreter that cannot be started also leads to the built-in list, so discovery answers
    // with agents instead of an error.
    without_python();
    EXPECT_EQ(ids_of(call("discover_agents", Json::object())), k_built_in);
}

TEST_F(Tools, AgentChangesHandOverExactIdsAndReportTheTraceback) {
    // Quotes, a backslash and a line break must reach the Python function as data, not as part of
    // its source.
    const std::string id = "a\"b\\c\nd";
    EXPECT_EQ(text("enable_agent", Json{{"agentId", "agent_architect"}}), "ok:null");
    make("ecosystem.enable_agent", {{"RAISE", "nope"}});
    // The arguments are recorded even though the function raises, so one call checks both the
    // exact id and the error.
    const std::string failed = text("enable_agent", Json{{"agentId", id}});
    EXPECT_EQ(last_call("ecosystem.enable_agent")["args"], Json::array({id}));
    EXPECT_EQ(failed.rfind("err:에이전트 활성화 실패: Traceback", 0), 0u) << failed;
    EXPECT_EQ(failed.back(), '\n');
    set("ULVO_STANDIN_RAISE", std::nullopt);
    // A child that ran and failed is reported with 실패 and its standard error. One that could not
    // be started, as below, is reported with 오류 and the system's reason.
    make("ecosystem.install_agent", {{"STDERR", "e\n"}, {"EXIT", "2"}});
    EXPECT_EQ(text("install_agent", Json{{"agentId", "x"}}), "err:에이전트 설치 실패: e\n");
    without_python();
    EXPECT_EQ(text("install_agent", Json{{"agentId", "x"}}),
              "err:에이전트 설치 오류: python3.12: No such file or directory (os error 2)");
}

// A python3.12 that notes its whole command line and environment before running.
fs::path spy_interpreter(const fs::path& bin, const fs::path& notes) {
    // A directory of its own lets the caller put the spy first in PATH without hiding anything
    // else.
    const fs::path spy = bin / "spy";
    fs::create_directories(spy);
    // Both note files are overwritten by each run and so describe the latest one. The final exec
    // replaces the shell, which leaves standard input unread and passes the real exit status
    // through. The paths stand in single quotes and must not contain one themselves.
    std::ofstream(spy / "python3.12")
        << "#!/bin/sh\n"
        << "printf '%s\\n' \"$0\" \"$@\" > '" << notes.string() << ".args'\n"
        << "env > '" << notes.string() << ".env'\n"
        << "exec '" << test::real_python().string() << "' \"$@\"\n";
    // A newly written file is not executable, and the PATH lookup would pass over it without this.
    fs::permissions(spy / "python3.12", fs::perms::owner_all);
    return spy;
}

TEST_F(Tools, TheClientSecretTravelsOnlyThroughStandardInput) {
    const fs::path notes = home.parent_path() / "spy";
    set("PATH", spy_interpreter(platform.bin(), notes).string() + ":" + platform.path_value());
    // The quotes, the space and the final line break would reveal any trimming or escaping on the
    // way.
    const std::string secret = "s3cr3t-VALUE \"x\"\r\n";
    EXPECT_EQ(text("setup_oauth",
                   Json{{"service", "github"}, {"clientId", "id-1"}, {"clientSecret", secret}}),
              "ok:null");
    EXPECT_EQ(last_call("ecosystem.setup_oauth_connector")["args"],
              Json::array({"github", "id-1", secret}));
    // The notes have to be read before the second call, which overwrites them.
    const std::string args = *read_text_file(notes.string() + ".args");
    const std::string env = *read_text_file(notes.string() + ".env");
    EXPECT_EQ(args.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(env.find("s3cr3t"), std::string::npos);
    // Finding the service name shows that the notes really hold this command, so the absence of
    // the secret above means something.
    EXPECT_NE(args.find("github"), std::string::npos);

    EXPECT_EQ(
        text("setup_oauth", Json{{"service", "slack"}, {"clientId", "id-2"}, {"clientSecret", ""}}),
        "ok:null");
    // An empty secret is still handed over as a third argument.
    EXPECT_EQ(last_call("ecosystem.setup_oauth_connector")["args"],
              Json::array({"slack", "id-2", ""}));
    // Both streams carry text, and only standard error may appear in the message.
    make("ecosystem.setup_oauth_connector",
         {{"STDOUT", "out"}, {"STDERR", "only this\n"}, {"EXIT", "1"}});
    EXPECT_EQ(text("setup_oauth", Json{{"service", "s"}, {"clientId", "c"}, {"clientSecret", "k"}}),
              "err:OAuth 설정 실패: only this\n");
}

TEST_F(Tools, AcceleratorReport) {
    // Without controls the detector reports the machine as it is, so the CPU count is only
    // required to be positive.
    const test::Answer real = call("get_npu_info", Json::object());
    ASSERT_TRUE(real.outcome) << real.text();
    EXPECT_EQ((*real.outcome)["ane_cores"], 0);
    EXPECT_GT((*real.outcome)["cpu_cores"].get<int>(), 0);
    EXPECT_EQ((*real.outcome)["available_backends"], Json::array());

    const Json base =
        Json::parse(R"({"chip_name":"M","ane_cores":16,"ane_tops":38,"cpu_cores":8,"memory_gb":16,
        "is_apple_silicon":true,"mlx_available":true,"coremltools_available":false,"mps_available":true,
        "recommended_backend":"mlx","available_backends":["mlx","mps"]})");
    make("npu_detector", {{"RESULT", base.dump()}});
    // An integer is accepted for this field but answered as a floating point number: 38 comes back
    // as 38.0.
    EXPECT_EQ((*call("get_npu_info", Json::object()).outcome)["ane_tops"].dump(), "38.0");

    Json float_memory = base;
    // The reverse is refused: memory is an integer field, and 16.0 is an error even though its
    // value is whole. The column depends on the text, so only the start of the message is
    // compared.
    float_memory["memory_gb"] = 16.0;
    make("npu_detector", {{"RESULT", float_memory.dump()}});
    const std::string bad_memory = text("get_npu_info");
    EXPECT_EQ(
        bad_memory.rfind(
            "err:NPU 정보 파싱 오류: invalid type: floating point `16.0`, expected i32 at line 1",
            0),
        0u)
        << bad_memory;
    std::string not_a_number = base.dump();
    // The replaced text is 13 characters long, ten for the quoted key, one for the colon and two
    // for 38. NaN is not valid JSON, so the whole report is rejected.
    not_a_number.replace(not_a_number.find("\"ane_tops\":38"), 13, "\"ane_tops\":NaN");
    make("npu_detector", {{"RESULT", not_a_number}});
    EXPECT_EQ(text("get_npu_info").rfind("err:NPU 정보 파싱 오류: expected value at line 1", 0),
              0u);
    // The exit status takes effect before the result is printed, so the parser sees empty output,
    // hence column 0.
    make("npu_detector", {{"EXIT", "0"}, {"RESULT", base.dump()}});
    EXPECT_EQ(text("get_npu_info"),
              "err:NPU 정보 파싱 오류: EOF while parsing a value at line 1 column 0");
    set("ULVO_STANDIN_EXIT", std::nullopt);
    make("npu_detector", {{"STDERR", "no chip\n"}, {"EXIT", "3"}});
    EXPECT_EQ(text("get_npu_info"), "err:NPU 감지 실패: no chip\n");
    without_python();
    EXPECT_EQ(text("get_npu_info"),
              "err:NPU 감지 실행 오류: python3.12: No such file or directory (os error 2)");
}

// ---- images and Amazon Q --------------------------------------------------------------------

TEST_F(Tools, ImageHistoryLimitsAndFallbacks) {
    // A missing limit and a null one both become 50. Zero and negative numbers are passed on as
    // they are, without clamping.
    for (const auto& [args, limit] :
         {std::pair{Json::object(), 50}, std::pair{Json{{"limit", nullptr}}, 50},
          std::pair{Json{{"limit", 0}}, 0}, std::pair{Json{{"limit", -5}}, -5}}) {
        EXPECT_EQ(text("get_image_history", args), "ok:[]");
        EXPECT_EQ(last_call("image_generator.get_generation_history")["args"],
                  Json::array({limit}));
    }
    // The closing brace is left off on purpose, so each case below can add fields or close the
    // object itself.
    const std::string entry =
        R"({"id":"i","prompt":"p","model":"m","image_url":"u","status":"s","created_at":"c")";
    make("image_generator.get_generation_history",
         {{"RESULT", "[" + entry + R"(,"size":"1x1"}])"}});
    // The answer is rebuilt, not copied: absent optional fields appear as null, and "size" moves
    // behind them.
    EXPECT_EQ(text("get_image_history"),
              "ok:[" + entry + R"(,"quality":null,"style":null,"size":"1x1"}])");
    // A list that was printed but lacks a required field is an error, whereas a run that fails, as
    // below, counts as an empty history.
    make("image_generator.get_generation_history", {{"RESULT", "[" + entry + "}]"}});
    EXPECT_EQ(text("get_image_history")
                  .rfind("err:이미지 이력 파싱 오류: missing field `size` at line 1", 0),
              0u);
    set("ULVO_STANDIN_RESULT", std::nullopt);
    make("image_generator.get_generation_history", {{"RAISE", "x"}});
    EXPECT_EQ(text("get_image_history"), "ok:[]");
    without_python();
    EXPECT_EQ(text("get_image_history"), "ok:[]");
}

TEST_F(Tools, GenerateAndDeleteImages) {
    const std::string prompt = "a \"cat\" 'on' a \\ mat\n두 줄";
    const test::Answer made = call("generate_image", Json{{"prompt", prompt},
                                                          {"model", "m"},
                                                          {"quality", "hd"},
                                                          {"style", ""},
                                                          {"size", "1024x1024"}});
    ASSERT_TRUE(made.outcome) << made.text();
    // The order is prompt, model, quality, style, size. The empty style keeps its place, or the
    // size would slide into it.
    EXPECT_EQ(last_call("image_generator.generate_image")["args"],
              Json::array({prompt, "m", "hd", "", "1024x1024"}));
    EXPECT_EQ((*made.outcome)["prompt"], prompt);
    const std::string image_id = (*made.outcome)["id"];
    // Deletes the image made above by the id it was given, so this step depends on the first call.
    EXPECT_EQ(text("delete_image", Json{{"imageId", image_id}}), "ok:null");
    EXPECT_EQ(text("delete_image", Json{{"imageId", "missing"}}), "err:이미지 삭제 실패");

    const Json args =
        Json{{"prompt", "p"}, {"model", "m"}, {"quality", ""}, {"style", ""}, {"size", "1x1"}};
    // Any JSON value is passed on as the image; it need not be an object.
    make("image_generator.generate_image", {{"RESULT", R"("just text")"}});
    EXPECT_EQ(text("generate_image", args), R"(ok:"just text")");
    set("ULVO_STANDIN_RESULT", std::nullopt);
    // Empty output has its own message and is not reported as a parse error.
    make("image_generator.generate_image", {{"EXIT", "0"}});
    EXPECT_EQ(text("generate_image", args), "err:이미지 생성 응답이 없습니다.");
    set("ULVO_STANDIN_EXIT", std::nullopt);
    // A log line ahead of the JSON spoils the whole output, since parsing begins at its first
    // character.
    make("image_generator.generate_image", {{"STDOUT", "log\n"}});
    EXPECT_EQ(text("generate_image", args),
              "err:이미지 파싱 오류: expected value at line 1 column 1");
}

TEST_F(Tools, AmazonQQuestion) {
    // The leading dash would look like an option if the question were read as a command line
    // switch; it has to arrive as plain text.
    const std::string question = "-v \"quoted\" 'q'\nline";
    const test::Answer answer = call("amazon_q_query", Json{{"question", question}});
    ASSERT_TRUE(answer.outcome) << answer.text();
    EXPECT_EQ(answer.outcome->get<std::string>().rfind("Amazon Q: " + question, 0), 0u)
        << answer.text();
    EXPECT_EQ(last_call("platform_aws_mapping.ask_field_q")["args"], Json::array({question}));

    // A reply that was printed before a failing exit is still used, trimmed at both ends.
    make("platform_aws_mapping.ask_field_q", {{"STDOUT", "  partial reply \n"}, {"EXIT", "1"}});
    EXPECT_EQ(text("amazon_q_query", Json{{"question", "q"}}), R"(ok:"partial reply")");
    // The exit status 1 set above still applies. With no output left, a missing module is
    // recognized from standard error and replaced by a hint about the environment.
    make("platform_aws_mapping.ask_field_q",
         {{"STDOUT", ""}, {"STDERR", "ModuleNotFoundError: No module named 'boto3'\n"}});
    EXPECT_EQ(text("amazon_q_query", Json{{"question", "q"}}),
              "err:Amazon Q 오류: 필수 모듈을 찾을 수 없습니다. venv가 올바르게 설정되었는지 "
              "확인하세요.");
    make("platform_aws_mapping.ask_field_q", {{"STDERR", "other\n"}});
    EXPECT_EQ(text("amazon_q_query", Json{{"question", "q"}}), "err:Amazon Q 오류: other\n");
    // With both streams empty there is nothing to quote, so a fixed text for an unknown error is
    // used.
    make("platform_aws_mapping.ask_field_q", {{"STDERR", ""}});
    EXPECT_EQ(text("amazon_q_query", Json{{"question", "q"}}),
              "err:Amazon Q 오류: 알 수 없는 오류");

    // The explicit length keeps the NUL inside the string; without it the text would end after
    // "a". The prefix differs from the one used for a failed reply.
    EXPECT_EQ(text("amazon_q_query", Json{{"question", std::string("a\0b", 3)}})
                  .rfind("err:Amazon Q 쿼리 실패: ", 0),
              0u);
    set("HOME", std::nullopt);
    EXPECT_EQ(text("amazon_q_query", Json{{"question", "q"}}),
              "err:ULVO 플랫폼 디렉토리를 찾을 수 없습니다.");
}

} // namespace
} // namespace ulvo
