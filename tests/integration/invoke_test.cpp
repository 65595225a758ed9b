// ulvo-invoke end to end: each test runs the real binary with HOME and the working directory
// in a temporary folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "common/files.hpp"
#include "common/json.hpp"
#include "common/process.hpp"
#include "support/temp_dir.hpp"

namespace ulvo {
namespace {

namespace fs = std::filesystem;

// Starts the ulvo-invoke binary as a child process and checks its exit status, the JSON lines on
// its standard output and its error text, which one run hands back in an InvokeRun. The fixture
// gives a test a fresh home and working folder; run() executes one process and answer() wraps it
// for a single command expected to exit with 0. Processes of one test share nothing but the files
// below those folders, so a later call sees what an earlier one stored, and the order of calls
// inside a test matters. The later tests run many calls at once, in one batch or in several
// processes.
struct InvokeRun {
    int status = -1;
    std::vector<Json> lines;
    std::string err;
};

// Tests change env between calls to change what the next child sees. run() copies it into the
// request, so concurrent runs only read the fixture.
class Invoke : public testing::Test {
  protected:
    // Declared before home and work because members are initialised in this order and both paths
    // are built from it.
    test::TempDir dir;
    fs::path home = dir / "home";
    fs::path work = dir / "work";
    std::vector<std::pair<std::string, std::string>> env;

    // Both folders must exist before the first run: work is the child's working directory, and a
    // test may expect HOME to be empty except for what the binary made.
    void SetUp() override {
        fs::create_directories(home);
        fs::create_directories(work);
        env = {{"HOME", home.string()}};
    }

    // Runs program to its end with the given arguments and optional standard input, then parses
    // its output line by line. The program parameter exists so that a test can start the binary
    // through another one.
    InvokeRun run(std::vector<std::string> args, std::optional<std::string> input = std::nullopt,
                  std::string program = ULVO_INVOKE_PATH) {
        ProcessRequest request{std::move(program), std::move(args), env, work, std::move(input)};
        const auto result = run_collected(request);
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. After a failed start the caller gets status -1 and no lines.
        EXPECT_TRUE(result) << (result ? "" : result.error());
        InvokeRun out;
        if (!result) return out;
        // A child ended by a signal is mapped the way shells do it, so signal 9 becomes 137 and
        // cannot be mistaken for an expected 0 or 2.
        out.status = result->exit.exited ? result->exit.status : 128 + result->exit.signal;
        out.err = result->err;
        std::istringstream lines(result->out);
        // The line feed at the end of the output yields no extra empty line. A line that is not
        // JSON makes parse throw, which fails the test, so stray text on standard output does not
        // go unnoticed.
        for (std::string line; std::getline(lines, line);)
            out.lines.push_back(Json::parse(line));
        return out;
    }

    // The single answer line of one call.
    Json answer(const std::string& command, const Json& args = Json::object()) {
        // The arguments travel as one JSON text in the second process argument; a command without
        // any gets "{}".
        const InvokeRun r = run({command, args.dump()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.lines.empty());
        // The checks above do not stop the function, and back() on an empty vector is undefined,
        // so a silent child gives null here.
        return r.lines.empty() ? Json() : r.lines.back();
    }
};

// A load must answer the defaults without writing them: the folder appears, the settings file does
// not.
TEST_F(Invoke, LoadsDefaultsAndMakesOnlyTheFolder) {
    const InvokeRun r = run({"load_config"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0]["ok"]["modelType"], "ULVO-Brenvik");
    // Compared as text because the written form counts: a float widened to double would show as
    // 0.699999988079071 and still be close to 0.7.
    EXPECT_EQ(r.lines[0]["ok"]["temperature"].dump(), "0.7");
    // The settings folder is made by the first use, a load included; the file by a save.
    ASSERT_TRUE(fs::is_directory(home / ".config" / "com.ulvo.vexil"));
    EXPECT_TRUE(fs::is_empty(home / ".config" / "com.ulvo.vexil"));
}

// Each answer() is a process of its own, so the values of the second load can only have come from
// the file that the save wrote.
TEST_F(Invoke, SettingsSurviveBetweenProcessesAndFollowXdgConfigHome) {
    env.emplace_back("XDG_CONFIG_HOME", (dir / "xdg").string());
    Json config = answer("load_config")["ok"];
    config["theme"] = "light";
    // Saved as an integer on purpose: the field is a floating-point number and has to come back as
    // one.
    config["temperature"] = 1;
    EXPECT_EQ(answer("save_config", Json{{"config", config}}), Json::parse(R"({"ok":null})"));
    const Json loaded = answer("load_config")["ok"];
    EXPECT_EQ(loaded["theme"], "light");
    // The JSON library holds 1 and 1.0 equal, so only the dumped text shows the difference.
    EXPECT_EQ(loaded["temperature"].dump(), "1.0");
    EXPECT_TRUE(fs::exists(dir / "xdg" / "com.ulvo.vexil" / "ulvo_config.json"));
}

// Two kinds of failure are kept apart. A command that is unknown or gets a wrong argument still
// exits with 0 and prints an "err" answer; a call that cannot be read at all exits with 2, prints
// no answer and explains itself on standard error.
TEST_F(Invoke, ErrorsAreAnswersAndUsageErrorsExitWithTwo) {
    EXPECT_EQ(answer("nope"), Json::parse(R"({"err":"command nope not found"})"));
    EXPECT_EQ(
        answer("read_file", Json{{"path", 7}}),
        Json::parse(
            R"({"err":"invalid args `path` for command `read_file`: invalid type: integer `7`, expected a string"})"));
    const InvokeRun bad_json = run({"load_config", "{not json"});
    EXPECT_EQ(bad_json.status, 2);
    EXPECT_TRUE(bad_json.lines.empty());
    EXPECT_NE(bad_json.err.find("usage: ulvo-invoke"), std::string::npos);
    // No arguments and an unknown option count as usage errors too.
    EXPECT_EQ(run({}).status, 2);
    EXPECT_EQ(run({"--bogus"}).status, 2);
}

TEST_F(Invoke, StoresLiveUnderHomeOrTheWorkingDirectoryWhenHomeIsUnset) {
    EXPECT_EQ(
        answer("add_project", Json{{"name", "a"}, {"path", "/p"}, {"description", ""}})["ok"]["id"],
        "proj_1");
    EXPECT_TRUE(fs::exists(home / ".ulvo" / "ecosystem" / "projects.json"));

    // The fixture's env sets HOME for the child, so the run goes through the env program, whose -u
    // option removes HOME again before it starts ulvo-invoke.
    const InvokeRun unset =
        run({"-u", "HOME", ULVO_INVOKE_PATH, "add_skill", R"({"name":"s","capability":"c"})"},
            std::nullopt, "env");
    ASSERT_EQ(unset.status, 0) << unset.err;
    EXPECT_EQ(unset.lines.at(0)["ok"]["id"], "skill_1");
    // Without HOME the store path is relative and lands in the child's working directory.
    EXPECT_TRUE(fs::exists(work / ".ulvo" / "ecosystem" / "skills.json"));
}

// No dialog can open here, so the variable supplies the chosen path. Unset, it stands for a
// cancelled dialog and gives null; set, both dialogs return it unchanged, whatever name was
// suggested.
TEST_F(Invoke, DialogsAnswerFromTheEnvironment) {
    EXPECT_EQ(answer("open_file_dialog"), Json::parse(R"({"ok":null})"));
    env.emplace_back("ULVO_INVOKE_DIALOG_PATH", "/tmp/선택.txt");
    EXPECT_EQ(answer("open_file_dialog"), Json::parse(R"({"ok":"/tmp/선택.txt"})"));
    EXPECT_EQ(answer("save_file_dialog", Json{{"suggestedName", "a.txt"}}),
              Json::parse(R"({"ok":"/tmp/선택.txt"})"));
}

TEST_F(Invoke, BatchDispatchesEveryLineAndAnswersEachById) {
    // Call 1 waits for the store that call 4 writes, so it can only answer "slow" if the batch
    // ran call 4 without waiting for call 1. The bound keeps a broken batch from hanging.
    const std::string input =
        R"({"id":1,"cmd":"execute_terminal_command","args":{"command":")"
        R"(store=\"$HOME/.ulvo/ecosystem/connectors.json\"; )"
        R"(for i in $(seq 200); do [ -e \"$store\" ] && break; sleep 0.05; done; )"
        R"([ -e \"$store\" ] && echo slow || echo alone"}})"
        "\n"
        R"({"id":2,"cmd":"get_security_info"})"
        "\n"
        "\n"
        R"({"id":"three","cmd":"nope","args":{}})"
        "\n"
        R"({"id":4,"cmd":"add_connector","args":{"name":"gh","serviceType":"GitHub"}})"
        "\n";
    // The input holds four calls and one blank line; the blank line is skipped and gets no answer,
    // hence the four lines expected below.
    const InvokeRun r = run({"--batch"}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u);
    std::map<std::string, Json> by_id;
    // Answers of a batch may come in any order, so they are looked up by id. The key is the dumped
    // id, which keeps the number 1 ("1") apart from a string (with its quotes, as in "\"three\"").
    for (const auto& line : r.lines)
        by_id[line["id"].dump()] = line;
    // The shell loop waits at most 200 times 0.05 s, about 10 s, before it gives up and prints
    // "alone".
    EXPECT_EQ(by_id["1"]["ok"], "slow\n");
    EXPECT_EQ(by_id["2"]["ok"]["threat_level"], "LOW");
    EXPECT_EQ(by_id["\"three\""]["err"], "command nope not found");
    EXPECT_EQ(by_id["4"]["ok"]["service_type"], "GitHub");
}

// A line that cannot be read does not end the batch: the call after it is still answered, while
// the fault is named by its line number on standard error and turns the exit status into 2.
TEST_F(Invoke, BatchReportsLinesThatAreNotCalls) {
    const InvokeRun r = run({"--batch"}, "not json\n"
                                         R"({"id":1,"cmd":"upload_avatar"})"
                                         "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 1"), std::string::npos);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], Json::parse(R"({"id":1,"ok":""})"));
}

// Several ulvo-invoke processes changing one store at the same time lose nothing.
TEST_F(Invoke, ProcessesAddingAtOnceLoseNoRecordAndShareNoId) {
    constexpr int k_processes = 4;
    constexpr int k_adds = 50;
    std::vector<std::string> inputs(k_processes);
    // The call ids 0 to 49 repeat in each process. That is harmless, since a call id only ties an
    // answer to its line; the project ids checked later are a different thing and must not repeat.
    for (int p = 0; p < k_processes; ++p)
        for (int i = 0; i < k_adds; ++i)
            inputs[p] += Json{{"id", i},
                              {"cmd", "add_project"},
                              {"args",
                               {{"name", "p" + std::to_string(p)},
                                {"path", "/x"},
                                {"description", std::to_string(i)}}}}
                             .dump() +
                         "\n";
    // Sized before the threads start, so that each thread writes its own element without a lock
    // and no reallocation moves the elements.
    std::vector<InvokeRun> runs(k_processes);
    std::vector<std::thread> processes;
    for (int p = 0; p < k_processes; ++p)
        processes.emplace_back([&, p] { runs[p] = run({"--batch"}, inputs[p]); });
    // Joined before any check, because an ASSERT returns from the test and destroying a thread
    // that is still joinable ends the program.
    for (auto& process : processes)
        process.join();

    std::set<std::string> answered_ids;
    for (const auto& r : runs) {
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.lines.size(), static_cast<std::size_t>(k_adds));
        for (const auto& line : r.lines) {
            ASSERT_TRUE(line.contains("ok")) << line.dump();
            answered_ids.insert(line["ok"]["id"].get<std::string>());
        }
    }
    const Json stored =
        Json::parse(*read_text_file(home / ".ulvo" / "ecosystem" / "projects.json"));
    // 4 processes with 50 adds each must leave 200 records. If one process wrote back a list read
    // before another's add, that add would vanish and the count would fall short.
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(k_processes * k_adds));
    std::set<std::string> stored_ids;
    for (const auto& project : stored)
        stored_ids.insert(project["id"].get<std::string>());
    EXPECT_EQ(stored_ids.size(), stored.size()) << "every id once";
    // With both sets equal, no caller was told an id that is not in the store, and no stored
    // record went unreported.
    EXPECT_EQ(answered_ids, stored_ids) << "every caller got its own id";

    // Ten installs of ten apps, one process each, all kept.
    const Json catalog = answer("get_available_apps")["ok"];
    std::vector<std::thread> installs;
    for (const auto& app : catalog)
        installs.emplace_back([&, id = app["id"].get<std::string>()] {
            EXPECT_TRUE(run({"install_app", Json{{"appId", id}, {"config", nullptr}}.dump()})
                            .lines.at(0)
                            .contains("ok"));
        });
    for (auto& install : installs)
        install.join();
    // Counted against the catalog rather than a fixed number, so the check holds when apps are
    // added to it.
    EXPECT_EQ(answer("get_installed_apps")["ok"].size(), catalog.size());
}

// A burst far larger than the pool's bound: every call answered, none lost, no crash.
TEST_F(Invoke, BurstOfCallsIsAnsweredInFull) {
    constexpr int k_calls = 3000;
    std::string input;
    for (int i = 0; i < k_calls; ++i)
        input += Json{{"id", i}, {"cmd", i % 2 == 0 ? "load_config" : "get_skills"}}.dump() + "\n";
    const InvokeRun r = run({"--batch"}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), static_cast<std::size_t>(k_calls));
    // 3000 lines alone could hide one call answered twice and another not at all; 3000 distinct
    // ids among them rule that out.
    std::set<int> ids;
    for (const auto& line : r.lines) {
        EXPECT_TRUE(line.contains("ok")) << line.dump();
        ids.insert(line["id"].get<int>());
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(k_calls));
}

// The limit counts the levels of the arguments, the outermost object or array included: 127 pass
// and 128 are refused.
TEST_F(Invoke, InputNestedTooDeepIsRefusedOnEveryEntry) {
    // nested(3) gives "[[[]]]": the number of brackets on one side is the depth.
    const auto nested = [](int levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    const std::string refusal = "JSON input nests deeper than 127 levels of arrays and objects";
    // One call: the arguments themselves.
    for (int levels : {128, 50000}) {
        // The object around "config" is a level itself, so the array takes levels - 1.
        const InvokeRun deep =
            run({"install_app", R"({"appId":"app_n8n","config":)" + nested(levels - 1) + "}"});
        // The refusal is an ordinary answer with status 0, not a usage error.
        ASSERT_EQ(deep.status, 0) << deep.err;
        ASSERT_EQ(deep.lines.size(), 1u);
        EXPECT_EQ(deep.lines[0], (Json{{"err", refusal}}));
    }
    // 126 levels of arrays plus the object make 127, the deepest accepted input. This install also
    // leaves app_n8n in the store, which the batch below relies on.
    EXPECT_TRUE(
        answer("install_app", Json::parse(R"({"appId":"app_n8n","config":)" + nested(126) + "}"))
            .contains("ok"));

    // A batch: the deep line is answered under its id, the others run.
    const std::string input =
        R"({"id":1,"cmd":"install_app","args":{"appId":"app_make","config":)" + nested(50000) +
        "}}\n" +
        R"({"id":2,"cmd":"get_installed_apps"})"
        "\n" +
        R"({"id":3,"cmd":"get_skills","args":)" + nested(127) + "}\n";
    const InvokeRun batch = run({"--batch"}, input);
    ASSERT_EQ(batch.status, 0) << batch.err;
    std::map<int, Json> by_id;
    for (const auto& line : batch.lines)
        by_id[line["id"].get<int>()] = line;
    ASSERT_EQ(by_id.size(), 3u);
    EXPECT_EQ(by_id[1], (Json{{"id", 1}, {"err", refusal}}));
    // The one app is app_n8n from the call above; had the refused line been carried out, there
    // would be two.
    EXPECT_EQ(by_id[2]["ok"].size(), 1u) << "app_make was not installed";
    // Its arguments are 127 levels deep, and the line's own object would make 128. That it
    // succeeds shows that the object around a batch call is not counted.
    EXPECT_TRUE(by_id[3].contains("ok"));
}

// Every command of the table through the binary, with arguments that succeed: the answer where
// it is fixed, any answer where it depends on the machine or on the stores' fresh ids.
TEST_F(Invoke, EveryCommandAnswers) {
    using testing::_;
    using testing::Eq;
    // The paths in the table are relative, so they resolve against work, the child's working
    // directory.
    fs::create_directories(work / "tree" / "sub");
    ASSERT_TRUE(write_file_atomic(work / "tree" / "file.txt", "본문"));
    // The answer of a command that succeeds without a result is "ok" with null.
    const Json none = nullptr;
    // The matcher lets one table hold exact answers (Eq) and answers that only have to be there
    // (_).
    struct Call {
        std::string command;
        std::string args;
        testing::Matcher<const Json&> answer;
    };
    // The order matters because the rows share one home: the chat is saved before it is deleted,
    // and app_dify is installed before it is enabled and removed. The folder "out" does not exist
    // beforehand; create_file has to make it.
    const Call calls[] = {
        {"load_config", "{}", _},
        {"save_config", R"({"config":{}})", Eq(none)},
        {"save_chat", R"({"item":{"id":"c1","title":"t","date":"d"}})", Eq(none)},
        {"get_chat_history", "{}", _},
        {"delete_chat_record", R"({"id":"c1"})", Eq(none)},
        {"get_projects", "{}", _},
        {"add_project", R"({"name":"n","path":"/p","description":"d"})", _},
        {"get_skills", "{}", _},
        {"add_skill", R"({"name":"n","capability":"c"})", _},
        {"get_connectors", "{}", _},
        {"add_connector", R"({"name":"n","serviceType":"s"})", _},
        {"get_available_apps", "{}", _},
        {"get_installed_apps", "{}", _},
        {"install_app", R"({"appId":"app_dify","config":null})", _},
        {"enable_app", R"({"appId":"app_dify"})", Eq(none)},
        {"remove_app", R"({"appId":"app_dify"})", Eq(none)},
        {"get_oauth_services", "{}", Eq(Json::array())},
        {"get_project_files", R"({"rootPath":"tree"})", _},
        {"read_file", R"({"path":"tree/file.txt"})", Eq(Json("본문"))},
        {"list_files", R"({"dir":"tree"})", _},
        {"create_file", R"({"path":"out/a.txt","content":"x"})",
         Eq(Json("파일 저장됨: out/a.txt"))},
        {"save_file_to_location", R"({"path":"out/b.txt","content":"y"})",
         Eq(Json("파일이 저장되었습니다: out/b.txt"))},
        {"open_file_dialog", "{}", Eq(none)},
        {"save_file_dialog", R"({"suggestedName":"a"})", Eq(none)},
        {"execute_terminal_command", R"({"command":"printf ok"})", Eq(Json("ok"))},
        {"upload_avatar", "{}", Eq(Json(""))},
        {"get_auth_status", "{}", Eq(Json::array())},
        {"get_security_info", "{}", _},
    };
    for (const auto& [command, args, answer] : calls) {
        const InvokeRun r = run({command, args});
        ASSERT_EQ(r.status, 0) << command << ": " << r.err;
        ASSERT_EQ(r.lines.size(), 1u) << command;
        // This must stop the test: reading a missing key from a constant JSON object, as the next
        // line would, is undefined.
        ASSERT_TRUE(r.lines[0].contains("ok")) << command << ": " << r.lines[0].dump();
        EXPECT_THAT(r.lines[0]["ok"], answer) << command;
    }
    // The answer only claims that the file was saved, so its content is read back from the disk.
    EXPECT_EQ(*read_text_file(work / "out" / "b.txt"), "y");
}

} // namespace
} // namespace ulvo
