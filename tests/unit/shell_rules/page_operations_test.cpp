// The page's shell operations through their table, without a display: routing, decoding with
// the command codec's exact texts, what each operation asks of the desktop, and its answer.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "shell_rules/page_operations.hpp"
#include "support/case_name.hpp"
#include "support/fake_page_host.hpp"
#include "support/temp_dir.hpp"

namespace ulvo::shell_rules {
namespace {
namespace fs = std::filesystem;

// Sends page requests to a fake host and compares the JSON reply texts exactly. Table-driven tests
// cover the request envelope and argument decoding, with bad() and missing() building the long
// error replies. The fixture tests further down run operations that succeed and then look at what
// the host recorded. bad() inserts its detail unescaped into the JSON text, so a detail containing
// quotes must arrive already escaped.
std::string bad(std::string_view op, std::string_view key, std::string_view detail) {
    return R"({"err":"invalid args `)" + std::string(key) + "` for command `" + std::string(op) +
           "`: " + std::string(detail) + R"("})";
}
std::string missing(std::string_view op, std::string_view key) {
    return bad(op, key, "command " + std::string(op) + " missing required key " + std::string(key));
}

// The request is raw text, not a Json value, so that rows can hold input that does not parse.
// PrintTo makes GoogleTest show just the row's name in its messages.
struct RequestCase {
    const char* name;
    const char* request;
    std::string expected;
    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

class Requests : public testing::TestWithParam<RequestCase> {};

// Every row gets its own temporary directory and host, so no row can see what another has done.
TEST_P(Requests, AnsweredExactlyOnce) {
    test::TempDir dir;
    test::FakePageHost host(dir.path());
    EXPECT_EQ(host.request(GetParam().request), GetParam().expected);
}

// Covers the steps before any argument is decoded: the text must be a JSON object, then the kind
// and the command or operation must be known. A missing kind, or an op that is not text, is
// reported as an empty name at the end of the message. Operations that take no arguments ignore
// even an args value of the wrong type, as window.info does with 7.
INSTANTIATE_TEST_SUITE_P(
    Envelope, Requests,
    testing::Values(
        RequestCase{"not_json", "{", R"({"err":"request is not a JSON object"})"},
        RequestCase{"array", "[]", R"({"err":"request is not a JSON object"})"},
        RequestCase{"no_kind", R"({"op":"app.info"})", R"({"err":"unknown request kind "})"},
        RequestCase{"other_kind", R"({"kind":"plugin"})",
                    R"({"err":"unknown request kind plugin"})"},
        RequestCase{"invoke_without_cmd", R"({"kind":"invoke"})",
                    R"({"err":"invoke needs a cmd text"})"},
        RequestCase{"invoke_cmd_not_text", R"({"kind":"invoke","cmd":5})",
                    R"({"err":"invoke needs a cmd text"})"},
        RequestCase{"invoke", R"({"kind":"invoke","cmd":"load_config","args":{"a":1}})",
                    R"({"ok":"invoked"})"},
        RequestCase{"unknown_op", R"({"kind":"shell","op":"window.close"})",
                    R"({"err":"unknown shell operation window.close"})"},
        RequestCase{"op_not_text", R"({"kind":"shell","op":1})",
                    R"({"err":"unknown shell operation "})"},
        RequestCase{"unknown_fs_op", R"({"kind":"shell","op":"fs.chmod","args":{"path":"/x"}})",
                    R"({"err":"unknown shell operation fs.chmod"})"},
        RequestCase{"trace_only_while_tracing", R"({"kind":"shell","op":"trace.emit"})",
                    R"({"err":"unknown shell operation trace.emit"})"},
        RequestCase{"app_info", R"({"kind":"shell","op":"app.info"})",
                    R"({"ok":{"name":"ULVO Vexil","version":"1.4.0"}})"},
        RequestCase{"window_info_args_ignored", R"({"kind":"shell","op":"window.info","args":7})",
                    R"({"ok":{"label":"main","title":"ULVO Vexil"}})"}),
    test::CaseName{});

// A missing key and a value of the wrong type give different details. A null secret is present, so
// it is reported as an invalid type and not as missing. http.fetch is refused before its arguments
// matter: without a url it still gives the refusal, with nothing after the colon.
INSTANTIATE_TEST_SUITE_P(
    Decoding, Requests,
    testing::Values(
        RequestCase{"emit_without_event", R"({"kind":"shell","op":"event.emit","args":{}})",
                    missing("event.emit", "event")},
        RequestCase{"emit_event_not_text",
                    R"({"kind":"shell","op":"event.emit","args":{"event":3}})",
                    bad("event.emit", "event", "invalid type: integer `3`, expected a string")},
        RequestCase{"open_without_url", R"({"kind":"shell","op":"shell.open"})",
                    missing("shell.open", "url")},
        RequestCase{
            "dialog_flag_not_bool",
            R"({"kind":"shell","op":"dialog.open","args":{"directory":"yes"}})",
            bad("dialog.open", "directory", R"(invalid type: string \"yes\", expected a boolean)")},
        RequestCase{"message_without_text", R"({"kind":"shell","op":"dialog.ask","args":{}})",
                    missing("dialog.ask", "message")},
        RequestCase{"credential_without_account",
                    R"({"kind":"shell","op":"credential.get","args":{}})",
                    missing("credential.get", "account")},
        RequestCase{"credential_set_without_secret",
                    R"({"kind":"shell","op":"credential.set","args":{"account":"a"}})",
                    missing("credential.set", "secret")},
        RequestCase{
            "credential_secret_not_text",
            R"({"kind":"shell","op":"credential.set","args":{"account":"a","secret":null}})",
            bad("credential.set", "secret", "invalid type: null, expected a string")},
        RequestCase{"fs_without_path", R"({"kind":"shell","op":"fs.readTextFile","args":{}})",
                    missing("fs.readTextFile", "path")},
        RequestCase{"fs_write_without_contents",
                    R"({"kind":"shell","op":"fs.writeFile","args":{"path":"/x"}})",
                    missing("fs.writeFile", "contents")},
        RequestCase{
            "fs_recursive_not_bool",
            R"({"kind":"shell","op":"fs.readDir","args":{"path":"/x","recursive":1}})",
            bad("fs.readDir", "recursive", "invalid type: integer `1`, expected a boolean")},
        RequestCase{
            "http_refused", R"({"kind":"shell","op":"http.fetch","args":{"url":"https://a.b"}})",
            R"({"err":"HTTP through the shell is not allowed (empty scope): https://a.b"})"},
        RequestCase{"http_refused_without_url", R"({"kind":"shell","op":"http.fetch"})",
                    R"({"err":"HTTP through the shell is not allowed (empty scope): "})"}),
    test::CaseName{});

TEST(PageOperationTable, EveryRowIsFoundByItsNameAndNamesAreUnique) {
    std::set<std::string_view> names;
    for (const PageOperationRow& row : page_operation_table()) {
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate is caught.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Addresses are compared, so the lookup has to return the table's own row and not a copy.
        // Passing false shows that these rows are found without tracing.
        EXPECT_EQ(find_page_operation(row.name, false), &row);
    }
    // An operation added to or removed from the table has to change this number too.
    EXPECT_EQ(names.size(), 23u);
    EXPECT_EQ(find_page_operation("trace.emit", false), nullptr);
    // ASSERT is needed here because the loop below dereferences the result for trace.emit as well.
    ASSERT_NE(find_page_operation("trace.emit", true), nullptr);
    // Blocking operations never run on the main thread.
    for (std::string_view name : {"fs.readFile", "fs.writeFile", "credential.get", "credential.set",
                                  "credential.delete", "trace.emit"})
        EXPECT_EQ(find_page_operation(name, true)->where, OperationThread::worker) << name;
}

// GoogleTest creates a new fixture object for each test, so recorded calls do not carry over. dir
// must stay declared before host: members are initialized in that order, and the host's home path
// is taken from dir.
class Operations : public testing::Test {
  protected:
    test::TempDir dir;
    test::FakePageHost host{dir / "home"};
};

TEST_F(Operations, EventsReachTheWindowWithNullForAMissingPayload) {
    EXPECT_EQ(host.operation("event.emit", {{"event", "a"}, {"payload", {{"n", 1}}}}),
              R"({"ok":null})");
    EXPECT_EQ(host.operation("event.emit", {{"event", "b"}}), R"({"ok":null})");
    const auto events = host.recorded.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(std::string("a"), Json{{"n", 1}}));
    // A payload left out arrives as an explicit JSON null, so a listener gets a value in either
    // case.
    EXPECT_EQ(events[1], std::make_pair(std::string("b"), Json(nullptr)));
}

TEST_F(Operations, ChoosersTakeTheirTitlesAndAnswerPathsListsOrNull) {
    // Each dialog call uses up the next entry of chosen, in order. The empty first entry stands
    // for a chooser that returns no path and becomes null. The requests are checked afterwards by
    // the same index.
    host.chosen = {{}, {"/a/b.txt"}, {"/x", "/y"}, {"/s/out.md"}};
    EXPECT_EQ(host.operation("dialog.open", {{"directory", true}}), R"({"ok":null})");
    EXPECT_EQ(host.operation("dialog.open", {{"title", "고르기"}}), R"({"ok":"/a/b.txt"})");
    // With multiple set the answer is a list; the call before, without it, answers with a bare
    // string.
    EXPECT_EQ(host.operation("dialog.open", {{"multiple", true}}), R"({"ok":["/x","/y"]})");
    EXPECT_EQ(host.operation("dialog.save", {{"defaultPath", "/s/notes.md"}}),
              R"({"ok":"/s/out.md"})");
    ASSERT_EQ(host.choosers.size(), 4u);
    using Kind = FileDialogRequest::Kind;
    EXPECT_EQ(host.choosers[0].kind, Kind::open_directory);
    // No title was given in this call, so the default for choosing a directory appears. Call 1
    // shows that a given title replaces the default, and calls 2 and 3 show the defaults for files
    // and for saving.
    EXPECT_EQ(host.choosers[0].title, "새 프로젝트 폴더 선택");
    EXPECT_EQ(host.choosers[1].kind, Kind::open_file);
    EXPECT_EQ(host.choosers[1].title, "고르기");
    EXPECT_TRUE(host.choosers[2].multiple);
    EXPECT_EQ(host.choosers[2].title, "파일 선택");
    EXPECT_EQ(host.choosers[3].kind, Kind::save_file);
    EXPECT_EQ(host.choosers[3].title, "파일 저장 위치 선택");
    // The default path is split in two: "/s/notes.md" gives the suggested name "notes.md" and the
    // start folder "/s".
    EXPECT_EQ(host.choosers[3].suggested_name, "notes.md");
    EXPECT_EQ(host.choosers[3].start_folder, "/s");
}

TEST_F(Operations, MessageBoxesAnswerNullOrTheUsersChoice) {
    EXPECT_EQ(host.operation("dialog.message", {{"message", "m"}}), R"({"ok":null})");
    // The host says yes until answer_yes is cleared below, so ask and confirm together show both
    // answers being passed through.
    EXPECT_EQ(host.operation("dialog.ask", {{"message", "q"}, {"title", "t"}, {"kind", "warning"}}),
              R"({"ok":true})");
    host.answer_yes = false;
    EXPECT_EQ(host.operation("dialog.confirm", {{"message", "c"}}), R"({"ok":false})");
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[0].kind, MessageKind::message);
    // The first call gave only its text, so its title and level here are the defaults; the second
    // call shows both being replaced.
    EXPECT_EQ(host.messages[0].title, "ULVO Vexil");
    EXPECT_EQ(host.messages[0].level, "info");
    EXPECT_EQ(host.messages[1].kind, MessageKind::ask);
    EXPECT_EQ(host.messages[1].title, "t");
    EXPECT_EQ(host.messages[1].level, "warning");
    EXPECT_EQ(host.messages[2].kind, MessageKind::confirm);
}

TEST_F(Operations, ShellOpenHandsOnlyAllowedAddressesToTheDesktop) {
    EXPECT_EQ(host.operation("shell.open", {{"url", "https://example.com"}}), R"({"ok":null})");
    EXPECT_EQ(host.operation("shell.open", {{"url", "file:///etc/passwd"}}),
              R"({"err":"shell open refused by the URL rule: file:///etc/passwd"})");
    // The whole list is compared, which proves that the refused address was not handed over in
    // addition to giving an error.
    EXPECT_EQ(host.opened, std::vector<std::string>{"https://example.com"});
}

// Follows one account through its life: absent, stored, read back, deleted and absent again.
// Reading an absent credential is a normal null answer, not an error.
TEST_F(Operations, CredentialsRoundTripOnAWorker) {
    EXPECT_EQ(host.operation("credential.get", {{"account", "u"}}), R"({"ok":null})");
    EXPECT_EQ(host.operation("credential.set", {{"account", "u"}, {"secret", "토큰"}}),
              R"({"ok":null})");
    EXPECT_EQ(host.operation("credential.get", {{"account", "u"}}), R"({"ok":"토큰"})");
    EXPECT_EQ(host.operation("credential.delete", {{"account", "u"}}), R"({"ok":null})");
    EXPECT_EQ(host.operation("credential.get", {{"account", "u"}}), R"({"ok":null})");
    // One blocking run for each of the five calls above, so a credential operation that ran
    // elsewhere would lower the count.
    EXPECT_EQ(host.blocking_runs, 5);
}

TEST_F(Operations, TraceEmitsCountedEventsOnlyWhileTracing) {
    // Has to come before the call, because without tracing trace.emit is answered as an unknown
    // operation.
    host.trace = true;
    EXPECT_EQ(host.operation("trace.emit", {{"event", "e"}, {"count", 3}}), R"({"ok":null})");
    const auto events = host.recorded.events();
    ASSERT_EQ(events.size(), 3u);
    // The payload is a counter that starts at 0, so with a count of 3 the last event, at index 2,
    // carries 2.
    EXPECT_EQ(events[2], std::make_pair(std::string("e"), Json(2)));
}

} // namespace
} // namespace ulvo::shell_rules
