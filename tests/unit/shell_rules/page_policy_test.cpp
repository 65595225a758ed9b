// The page facilities decided without GTK: URL rule, navigations, the page key, file scope and
// the fs.* operations through the operations table, download names, the reply envelope.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <span>

#include "common/text_format.hpp"
#include "shell_rules/download_names.hpp"
#include "shell_rules/page_key.hpp"
#include "shell_rules/page_policy.hpp"
#include "support/case_name.hpp"
#include "support/fake_page_host.hpp"
#include "support/outcome.hpp"
#include "support/plain_write_cases.hpp"
#include "support/temp_dir.hpp"

namespace ulvo::shell_rules {
namespace {
namespace fs = std::filesystem;

TEST(ShellOpenRule, TableOfAddresses) {
    const std::pair<std::string_view, bool> cases[] = {
        {"https://example.com/page", true},
        {"http://localhost:8000/x", true},
        {"mailto:someone@example.com", true},
        {"tel:0212345678", true},
        {"https://ab", true},
        {"https://a", false}, // one word character and nothing after it
        {"https://", false},
        {"https://-bad.example", false},
        {"https:// example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://example.com", false},
        {" https://example.com", false},
        {"ftp://example.com", false},
        {"app://localhost/index.html", false},
        {"mailto:", false},
        {"https://a\nfile:///etc/passwd", false}, // control characters never reach the handler
        {"https://ab\x7f", false},
        {"https://한국.kr", false}, // \w is ASCII here, as in the page's check
        {"", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(shell_open_allowed(url), allowed) << url;
}

TEST(NavigationChoice, OutsideAddressesOpenOnlyForAUsersAction) {
    using enum NavigationChoice;
    // Rows are filled by position and the two bools are neighbours, so swapping them still
    // compiles. {false, true} is a click in the same window, {true, false} a window opened without
    // the user.
    struct Case {
        std::string_view uri;
        bool new_window, user_gesture;
        NavigationChoice expected;
    };
    const Case cases[] = {
        // The page's own addresses are shown, whoever started them.
        {"app://localhost/index.html", false, false, show},
        {"about:blank", false, false, show},
        {"blob:app://localhost/0d9c", false, false, show},
        {"data:text/html,<p>x</p>", false, false, show},
        // A link clicked, a form sent by the user: the desktop's handler gets the address.
        {"https://example.org/page", false, true, open_outside},
        {"http://127.0.0.1:8000/api/health", false, true, open_outside},
        {"https://example.org/new", true, true, open_outside},
        {"app://localhost/index.html", true, true, open_outside}, // refused there by the rule
        // A frame loading, a script navigating, a form sent by a script: nothing opens.
        {"https://example.org/page", false, false, drop},
        {"http://127.0.0.1:8000/", false, false, drop},
        {"https://example.org/new", true, false, drop},
        {"file:///etc/passwd", false, false, drop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(navigation_choice(c.uri, c.new_window, c.user_gesture), c.expected)
            << c.uri << " new window " << c.new_window << " gesture " << c.user_gesture;
    }
}

// A key is 32 lower-case hex digits, which is 16 bytes. The test follows it through its life:
// made, written into the script, then compared with what comes back.
TEST(PageKey, FreshRandomHexWrittenIntoTheScriptAndCheckedWhole) {
    const std::string key = new_page_key();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    // A generator returning a constant would pass the two checks above; only a second call tells
    // it apart.
    EXPECT_NE(new_page_key(), key);

    // Two markers, because replacing just the first would leave b holding the marker text.
    EXPECT_EQ(with_page_key("var a = '__ULVO_PAGE_KEY__'; var b = '__ULVO_PAGE_KEY__';", key),
              "var a = '" + key + "'; var b = '" + key + "';");
    EXPECT_EQ(with_page_key("no marker", key), "no marker");

    // The changed key keeps its length and stays valid hex, and differs in the last digit only: a
    // final '0' becomes '1', anything else becomes '0'. A comparison that stops before the end
    // would accept it.
    std::string last_digit_changed = key;
    last_digit_changed.back() = key.back() == '0' ? '1' : '0';
    // The near misses are one digit short (31), one digit long (33) and one digit wrong. The bare
    // marker is here too, so a script whose marker was never replaced is not accepted.
    const std::pair<std::string, bool> given[] = {
        {key, true},
        {key.substr(0, 31), false},
        {key + "0", false},
        {last_digit_changed, false},
        {"__ULVO_PAGE_KEY__", false},
        {"", false},
    };
    for (const auto& [text, accepted] : given)
        EXPECT_EQ(is_page_key(text, key), accepted) << text;
    // The two texts are equal, so a plain comparison would say yes; an empty expected key has to
    // refuse even an empty answer.
    EXPECT_FALSE(is_page_key("", "")) << "no key, no page";
}

// Gives each test a temporary tree with a home, a .ulvo folder in it as the scope, and an
// "outside" folder beside the home. Members are built in declaration order and each path derives
// from the one before, so dir must stay first and home must precede scope_root and scope.
class FileAccess : public testing::Test {
  protected:
    test::TempDir dir;
    fs::path home = dir / "home";
    fs::path scope_root = home / ".ulvo";
    // Built before SetUp makes any folder, so a FileScope has to accept a home that does not exist
    // yet. Only the direct locate tests use it; run() goes through a host made from the same home.
    FileScope scope{home};

    // The two files hold different words, so a test that reads one back can tell which side of the
    // scope it reached. Each stream is a temporary that closes at the end of its statement, so the
    // contents are on disk before the test body starts.
    void SetUp() override {
        fs::create_directories(scope_root / "ecosystem");
        fs::create_directories(dir / "outside");
        std::ofstream(dir / "outside" / "secret.txt") << "outside";
        std::ofstream(scope_root / "ecosystem" / "a.txt") << "inside";
    }
    // One fs.* operation as the page asks for it.
    Result<Json> run(std::string_view op, const Json& args) {
        // A new host for each call: nothing carries over from one operation to the next except
        // what is on disk.
        test::FakePageHost host(home);
        const Json reply = Json::parse(host.operation("fs." + std::string(op), args));
        // The presence of "err" decides, not the value of "ok": an operation that answers null
        // still counts as done.
        if (reply.contains("err")) return Error{reply["err"].get<std::string>()};
        return reply["ok"];
    }
    // Joining does not collapse "..", so paths such as "ecosystem/../../outside" reach the
    // operation as written. The argument must be relative, since an absolute one would replace
    // scope_root.
    std::string in(const std::string& relative) const { return (scope_root / relative).string(); }
    // Each operation is refused with the scope's text.
    void expect_refused_as_outside(std::span<const std::pair<std::string_view, Json>> cases) {
        for (const auto& [op, args] : cases) {
            auto outcome = run(op, args);
            // A failed ASSERT leaves this helper only, not the calling test, so the caller's
            // checks of the disk still run afterwards.
            ASSERT_FALSE(outcome) << op;
            // Only the start is compared because the text goes on with the path that was refused.
            EXPECT_TRUE(outcome.error().starts_with("path is outside the allowed scope"))
                << op << outcome.error();
        }
    }
};

TEST_F(FileAccess, PathsOutsideTheScopeAreRefused) {
    // One link leads out of the scope and one stays within it. Together they show that a path is
    // judged by where it resolves: refusing every link would fail link-in, and comparing text
    // alone would let link-out through.
    fs::create_directory_symlink(dir / "outside", scope_root / "link-out");
    fs::create_directory_symlink(scope_root / "ecosystem", scope_root / "link-in");
    // The refusal names the path asked for in the "{}".
    const std::string inside = "ok";
    const std::string outside = "err:path is outside the allowed scope $HOME/.ulvo/**: {}";
    // The "missing/../../../outside/secret.txt" row climbs from a folder that does not exist: the
    // first ".." returns to .ulvo, the second to home, the third to the temporary folder, where
    // the secret is. A check that gives up resolving at the first missing part would see only a
    // path starting with the scope.
    const std::pair<std::string, std::string> cases[] = {
        {in("ecosystem/a.txt"), inside},
        {in("ecosystem/new/deeper.txt"), inside}, // not there yet: still inside
        {in("ecosystem/../ecosystem/a.txt"), inside},
        {in("link-in/a.txt"), inside},
        {scope_root.string(), outside}, // the scope is what lies below .ulvo, not .ulvo itself
        {scope_root.string() + "/", outside},
        {in("../.bashrc"), outside},
        {in("ecosystem/../../outside"), outside},
        {in("link-out/secret.txt"), outside}, // a link inside pointing outside
        {in("missing/../../../outside/secret.txt"), outside},
        {(home / ".ulvo-other" / "x").string(), outside}, // a sibling sharing the prefix
        {(dir / "outside" / "secret.txt").string(), outside},
        {"/etc/passwd", outside},
        {".ulvo/ecosystem/a.txt", outside}, // relative
        {"", outside},
    };
    for (const auto& [path, outcome] : cases)
        EXPECT_EQ(test::outcome_of(scope.locate(path)), fill(outcome, path)) << path;
    // This path was accepted above. Without a home there is no scope, so nothing can lie inside
    // it.
    EXPECT_FALSE(FileScope(std::nullopt).locate(in("ecosystem/a.txt")));
}

TEST_F(FileAccess, EveryOperationChecksEveryPath) {
    const std::string outside = (dir / "outside" / "secret.txt").string();
    // Json reads a list of pairs that start with a string as an object, so {{"path", outside}} is
    // {"path": ...}. copyFile appears twice, once with each of its two paths outside and the other
    // one inside, so checking just one side fails a row.
    const std::pair<std::string_view, Json> refused[] = {
        {"readTextFile", {{"path", outside}}},
        {"readFile", {{"path", outside}}},
        {"writeFile", {{"path", outside}, {"contents", "x"}}},
        {"exists", {{"path", outside}}},
        {"readDir", {{"path", (dir / "outside").string()}}},
        {"removeFile", {{"path", outside}}},
        {"removeDir", {{"path", (dir / "outside").string()}, {"recursive", true}}},
        {"createDir", {{"path", (dir / "made").string()}}},
        {"copyFile",
         {{"path", in("ecosystem/a.txt")}, {"destination", (dir / "outside" / "copy").string()}}},
        {"copyFile", {{"path", outside}, {"destination", in("ecosystem/copy")}}},
        {"rename",
         {{"path", in("ecosystem/a.txt")}, {"newPath", (dir / "outside" / "moved").string()}}},
    };
    expect_refused_as_outside(refused);
    // The refusal text does not prove that nothing happened; these checks show that the removals,
    // the copy and the new folder left no trace outside.
    EXPECT_TRUE(fs::exists(dir / "outside" / "secret.txt"));
    EXPECT_FALSE(fs::exists(dir / "outside" / "copy"));
    EXPECT_FALSE(fs::exists(dir / "made"));
    EXPECT_TRUE(fs::exists(dir / "outside"));
}

TEST_F(FileAccess, PathsHoldingANulByteAreRefusedNotCutShort) {
    // The path the system would see ends at the NUL: the whole ecosystem folder here.
    const std::string cut = in("ecosystem/") + std::string(1, '\0') + "x";
    // The NUL is built with std::string(1, '\0') because a literal appended as a C string would
    // end at it and drop the rest. Cut at the NUL, these paths lie inside the scope, so the scope
    // check alone would let them through.
    const std::pair<std::string_view, Json> cases[] = {
        {"removeDir", {{"path", cut}, {"recursive", true}}},
        {"removeFile", {{"path", in("ecosystem/a.txt") + std::string(1, '\0') + ".bak"}}},
        {"writeFile", {{"path", in("ecosystem/a.txt") + std::string(1, '\0')}, {"contents", "x"}}},
        {"copyFile", {{"path", in("ecosystem/a.txt")}, {"destination", cut}}},
        {"rename", {{"path", in("ecosystem/a.txt")}, {"newPath", cut}}},
        {"exists", {{"path", cut}}},
    };
    for (const auto& [op, args] : cases) {
        auto outcome = run(op, args);
        ASSERT_FALSE(outcome) << op;
        // The whole text is compared, which shows that the NUL was the reason and not the scope.
        EXPECT_EQ(outcome.error(), "file name contained an unexpected NUL byte") << op;
    }
    // Removing the folder, removing the file or renaming it away would each have lost a.txt.
    EXPECT_TRUE(fs::exists(scope_root / "ecosystem" / "a.txt"));
}

TEST_F(FileAccess, DanglingLinksInsideTheScopeAreRefused) {
    // Creating through a dangling link would make the file wherever the link points.
    fs::create_symlink(dir / "outside" / "planted.txt", scope_root / "ecosystem" / "dangling");
    // The target "nodir" is never created, so this link dangles as well. It tests a dangling link
    // in the middle of a path, where the one above tests it as the last part.
    fs::create_directory_symlink(dir / "outside" / "nodir", scope_root / "dangling-dir");
    const std::pair<std::string_view, Json> cases[] = {
        {"copyFile", {{"path", in("ecosystem/a.txt")}, {"destination", in("ecosystem/dangling")}}},
        {"writeFile", {{"path", in("ecosystem/dangling")}, {"contents", "x"}}},
        {"rename", {{"path", in("ecosystem/a.txt")}, {"newPath", in("ecosystem/dangling")}}},
        {"createDir", {{"path", in("dangling-dir/sub")}, {"recursive", true}}},
        {"writeFile", {{"path", in("dangling-dir/f.txt")}, {"contents", "x"}}},
    };
    expect_refused_as_outside(cases);
    // Asks about the targets themselves, since a file made through a link would appear there.
    EXPECT_FALSE(fs::exists(dir / "outside" / "planted.txt"));
    EXPECT_FALSE(fs::exists(dir / "outside" / "nodir"));
    EXPECT_TRUE(fs::exists(scope_root / "ecosystem" / "a.txt"));
    // A link that resolves inside the scope is still followed.
    fs::create_symlink(scope_root / "ecosystem" / "a.txt", scope_root / "ecosystem" / "alias");
    EXPECT_EQ(*run("readTextFile", {{"path", in("ecosystem/alias")}}), Json("inside"));
}

// The steps build on each other and must keep their order: createDir makes the x that copyFile
// fills, rename empties x down to y, and the listing and the removals rely on exactly that tree.
TEST_F(FileAccess, OperationsInsideTheScope) {
    EXPECT_EQ(*run("exists", {{"path", in("ecosystem/a.txt")}}), Json(true));
    EXPECT_EQ(*run("exists", {{"path", in("ecosystem/none")}}), Json(false));
    EXPECT_EQ(*run("readTextFile", {{"path", in("ecosystem/a.txt")}}), Json("inside"));
    // readFile answers with an array of byte values where readTextFile gives a string; these six
    // are the letters of "inside".
    EXPECT_EQ(*run("readFile", {{"path", in("ecosystem/a.txt")}}),
              Json({105, 110, 115, 105, 100, 101}));
    ASSERT_TRUE(run("writeFile", {{"path", in("ecosystem/b.txt")}, {"contents", "한글"}}));
    EXPECT_EQ(*run("readTextFile", {{"path", in("ecosystem/b.txt")}}), Json("한글"));
    // Contents may be a string or an array of bytes. 0 and 255 are the two ends of a byte, and 256
    // below is refused rather than wrapped to 0.
    ASSERT_TRUE(run("writeFile", {{"path", in("ecosystem/c.bin")}, {"contents", {0, 255, 7}}}));
    EXPECT_EQ(*run("readFile", {{"path", in("ecosystem/c.bin")}}), Json({0, 255, 7}));
    EXPECT_FALSE(run("writeFile", {{"path", in("ecosystem/d.bin")}, {"contents", {256}}}));
    ASSERT_TRUE(run("createDir", {{"path", in("x/y/z")}, {"recursive", true}}));
    EXPECT_FALSE(run("createDir", {{"path", in("p/q")}})); // parent missing without recursive
    ASSERT_TRUE(run("copyFile", {{"path", in("ecosystem/a.txt")}, {"destination", in("x/a.txt")}}));
    ASSERT_TRUE(run("rename", {{"path", in("x/a.txt")}, {"newPath", in("x/y/moved.txt")}}));
    const Json listing = *run("readDir", {{"path", in("x")}, {"recursive", true}});
    // Pins the shape of a listing: entries in name order, "moved.txt" before "z", full paths, and
    // "children" on folders only, where an empty folder still gets []. Both sides are parsed, so
    // spacing in the text does not matter.
    EXPECT_EQ(listing, Json::parse(R"([{"name":"y","path":")" + in("x/y") +
                                   R"(","isDir":true,"children":[)"
                                   R"({"name":"moved.txt","path":")" +
                                   in("x/y/moved.txt") +
                                   R"(","isDir":false},)"
                                   R"({"name":"z","path":")" +
                                   in("x/y/z") + R"(","isDir":true,"children":[]}]}])"));
    EXPECT_FALSE(run("removeFile", {{"path", in("x/y")}})); // a directory
    EXPECT_FALSE(run("removeDir", {{"path", in("x")}}));    // not empty
    ASSERT_TRUE(run("removeFile", {{"path", in("x/y/moved.txt")}}));
    ASSERT_TRUE(run("removeDir", {{"path", in("x")}, {"recursive", true}}));
    EXPECT_FALSE(fs::exists(scope_root / "x"));
    // Removing something that is not there is an error, unlike asking whether it exists, which
    // answers false.
    EXPECT_FALSE(run("removeFile", {{"path", in("x/gone")}}));
    // An operation not in the table and a call without its path both come back as errors.
    EXPECT_FALSE(run("chmod", {{"path", in("ecosystem/a.txt")}}));
    EXPECT_FALSE(run("readTextFile", Json::object()));
}

TEST_F(FileAccess, TreesAreRemovedAndListedWithoutFollowingTheirLinks) {
    fs::create_directories(scope_root / "tree" / "sub" / "deeper");
    std::ofstream(scope_root / "tree" / "a.txt") << "a";
    std::ofstream(scope_root / "tree" / "sub" / "deeper" / "b.txt") << "b";
    fs::create_directory_symlink(dir / "outside", scope_root / "tree" / "sub" / "out");
    fs::create_symlink(dir / "outside" / "secret.txt", scope_root / "tree" / "secret-link");
    // Lists "sub", which holds one real folder and one link. In name order "deeper" is entry 0 and
    // "out" is entry 1.
    const Json listing = *run("readDir", {{"path", in("tree/sub")}, {"recursive", true}});
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_EQ(listing[1]["name"], "out");
    // The link counts as a folder because its target is one, so isDir alone does not tell a reader
    // that children will follow.
    EXPECT_EQ(listing[1]["isDir"], true);
    EXPECT_FALSE(listing[1].contains("children")) << "a link is listed, never descended into";
    ASSERT_TRUE(run("removeDir", {{"path", in("tree")}, {"recursive", true}}));
    // symlink_status looks at the entry itself, so even a leftover link whose target is gone would
    // count as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(scope_root / "tree")));
    // The removed tree held one link to this file and one to its folder; following either would
    // have deleted it.
    EXPECT_TRUE(fs::exists(dir / "outside" / "secret.txt"));
}

TEST_F(FileAccess, CopiesReplaceOnlyAnotherRegularFileAndKeepTheSourceMode) {
    // 0640 differs from the 0644 that new files commonly get, so a copy that ignored the source's
    // mode would usually show.
    fs::permissions(scope_root / "ecosystem" / "a.txt", fs::perms(0640));
    // Longer than the new content on purpose: writing "inside" over it without truncating would
    // leave "insideonger content".
    std::ofstream(scope_root / "ecosystem" / "old.txt") << "old, longer content";
    fs::create_directory(scope_root / "ecosystem" / "folder");
    const std::string a = in("ecosystem/a.txt");
    struct Case {
        std::string destination;
        bool copied;
    };
    const Case cases[] = {
        {in("ecosystem/new.txt"), true},
        {in("ecosystem/old.txt"), true}, // replaced whole, not overwritten in part
        {a, false},                      // onto itself: nothing may be emptied
        {in("ecosystem/folder"), false}, // a folder is not a file to replace
        {in("missing/new.txt"), false},  // no folder to put it in
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bool(run("copyFile", {{"path", a}, {"destination", c.destination}})), c.copied)
            << c.destination;
        // A refused copy has nothing to read back; the source and the folder are checked after the
        // loop.
        if (!c.copied) continue;
        std::ifstream copy(c.destination);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "inside");
        EXPECT_EQ(fs::status(c.destination).permissions(), fs::perms(0640)) << c.destination;
    }
    // Read after the copy onto itself, which would leave the file empty if the destination were
    // truncated before the source was read.
    EXPECT_EQ(*run("readTextFile", {{"path", a}}), Json("inside"));
    EXPECT_TRUE(fs::is_directory(scope_root / "ecosystem" / "folder"));
}

class PageWrite : public testing::TestWithParam<test::PlainWriteCase> {};

// The page's fs.writeFile writes like the native file commands: as a plain write.
TEST_P(PageWrite, WritesAsAPlainWrite) {
    test::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home / ".ulvo" / "files");
    test::FakePageHost host(home);
    // The shared case does the checking and receives the folder and a way to write. The lambda
    // supplies that way by sending fs.writeFile to the host and turning the reply's "err" into an
    // Error, so the page is held to the same cases as any other plain writer.
    GetParam().check(home / ".ulvo" / "files", [&](const fs::path& path, std::string_view content) {
        const Json reply = Json::parse(
            host.operation("fs.writeFile", {{"path", path.string()}, {"contents", content}}));
        if (reply.contains("err")) return Result<void>(Error{reply["err"].get<std::string>()});
        return Result<void>();
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, PageWrite, testing::ValuesIn(test::k_plain_write_cases),
                         test::CaseName{});

TEST(DownloadTarget, BaseNameOnlyAndNeverAnExistingFile) {
    test::TempDir dir;
    // Both kinds of slash separate folders, so "..\\win\\name.txt" gives "name.txt". When no
    // usable name is left, as with "..", an empty text or "dir/", "download" takes its place.
    // Control characters are removed, not replaced: "a\nb.txt" becomes "ab.txt".
    const std::pair<std::string_view, std::string> names[] = {
        {"report.pdf", "report.pdf"}, {"../../etc/passwd", "passwd"},
        {"/abs/path/x.txt", "x.txt"}, {"..\\win\\name.txt", "name.txt"},
        {"..", "download"},           {"", "download"},
        {"dir/", "download"},         {"a\nb.txt", "ab.txt"},
        {".profile", ".profile"},
    };
    for (const auto& [suggested, expected] : names) {
        EXPECT_EQ(download_target(dir.path(), suggested), dir / expected) << suggested;
    }
    // With "report.pdf" and "report (1).pdf" both taken, the first free number is 2. The number
    // goes before the extension, but the leading dot of ".profile" starts no extension, so there
    // it goes at the end.
    std::ofstream(dir / "report.pdf") << "1";
    std::ofstream(dir / "report (1).pdf") << "2";
    std::ofstream(dir / ".profile") << "3";
    EXPECT_EQ(download_target(dir.path(), "report.pdf"), dir / "report (2).pdf");
    // The same answer twice in a row: download_target only proposes a name and creates nothing,
    // unlike reserve_download_target.
    EXPECT_EQ(download_target(dir.path(), "x/report.pdf"), dir / "report (2).pdf");
    EXPECT_EQ(download_target(dir.path(), ".profile"), dir / ".profile (1)");
}

TEST(DownloadTarget, NamesTooLongAreShortenedInTheStemAtWholeCharacters) {
    // "longest" counts bytes, not characters, and covers the whole name with number and extension.
    struct Case {
        std::string_view stem, number, extension;
        std::size_t longest;
        std::string expected;
    };
    // The stem gets what the other parts leave. For "가나다라", " (1)" and ".pptx" in 16 bytes that is
    // 16 - 4 - 5 = 7, room for two characters of three bytes, so the name is 15 long. In the last
    // row the number leaves 5 bytes for "ab.가나": "ab." takes 3 and the next character needs 3
    // more, so the cut falls after the dot and the number follows it.
    const Case cases[] = {
        {"report", "", ".pdf", 255, "report.pdf"},
        {"abcdefghij", "", ".pdf", 10, "abcdef.pdf"},
        {"abcdefghij", " (12)", ".pdf", 14, "abcde (12).pdf"},
        // 가 is three bytes: never cut inside it.
        {"가나다라", "", ".pptx", 12, "가나.pptx"},
        {"가나다라", "", ".pptx", 10, "가.pptx"},
        {"가나다라", " (1)", ".pptx", 16, "가나 (1).pptx"},
        // An extension leaving no room for the stem is cut with it.
        {"a", "", ".0123456789", 8, "a.012345"},
        {"ab", " (1)", ".가나", 9, "ab. (1)"},
    };
    for (const auto& c : cases) {
        const std::string name = fitted_download_name(c.stem, c.number, c.extension, c.longest);
        EXPECT_EQ(name, c.expected) << c.stem << c.number << c.extension << " in " << c.longest;
        // Not an equality, because stopping at a whole character can leave a byte or two unused.
        EXPECT_LE(name.size(), c.longest);
    }
}

TEST(DownloadTarget, ANameLongerThanTheFileSystemTakesIsSavedShortened) {
    test::TempDir dir;
    std::string stem;
    for (int i = 0; i < 100; ++i)
        stem += "가"; // 300 bytes
    const std::string suggested = "folder/" + stem + ".pptx";
    std::vector<fs::path> saved;
    // The same suggestion three times: each round creates its file, which pushes the next one to a
    // new number.
    for (int round = 0; round < 3; ++round) {
        const auto target = reserve_download_target(dir.path(), suggested);
        ASSERT_TRUE(target) << target.error();
        saved.push_back(*target);
    }
    const std::string first = saved[0].filename().string();
    // 255 bytes less 5 for ".pptx" leave 250, and 83 whole characters fill 249 of them. With "
    // (1)" 246 bytes are left, exactly 82 characters, so the stem has to be cut again for a
    // numbered name.
    EXPECT_EQ(first, stem.substr(0, 249) + ".pptx");
    EXPECT_EQ(saved[1].filename().string(), stem.substr(0, 246) + " (1).pptx");
    EXPECT_EQ(saved[2].filename().string(), stem.substr(0, 246) + " (2).pptx");
    for (const auto& path : saved) {
        EXPECT_LE(path.filename().string().size(), 255u);
        EXPECT_TRUE(fs::is_regular_file(path));
    }
}

TEST(DownloadTarget, ReservationsAtTheSameTimeNeverShareAName) {
    test::TempDir dir;
    const auto first = reserve_download_target(dir.path(), "report.txt");
    // The folder part is dropped before the name is looked up, so this asks for the same
    // "report.txt" as the call before it.
    const auto second = reserve_download_target(dir.path(), "../report.txt");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, dir / "report.txt");
    EXPECT_EQ(*second, dir / "report (1).txt");
    EXPECT_TRUE(std::filesystem::exists(*first)) << "the name is taken before any byte arrives";
    // The folder has to exist already: it is not created, and the failure comes back as an error.
    EXPECT_FALSE(reserve_download_target(dir / "missing", "x.txt"));
}

TEST(DownloadTarget, ANameHeldByARunningDownloadIsNotGivenAgainWhileItsFileIsAway) {
    // The download being written may remove its reserved file before creating it again.
    test::TempDir dir;
    // Held names are full paths, and neither file exists on disk here. A check of the disk alone
    // would hand out "report.txt" again.
    const HeldNames running = {dir / "report.txt", dir / "report (1).txt"};
    const auto target = reserve_download_target(dir.path(), "report.txt", running);
    ASSERT_TRUE(target) << target.error();
    EXPECT_EQ(*target, dir / "report (2).txt");
    EXPECT_FALSE(fs::exists(dir / "report.txt")) << "a held name is left to its download";
    // Holding names affects those names only: a free one is given without a number.
    EXPECT_EQ(download_target(dir.path(), "x.txt", running), dir / "x.txt");
}

TEST(ReplyText, Envelopes) {
    using bridge::Answer;
    EXPECT_EQ(reply_text(Answer(Json{{"a", 1}})), R"({"ok":{"a":1}})");
    // A null answer still carries the "ok" key, so a reader can tell it from a failure by which
    // key is present.
    EXPECT_EQ(reply_text(Answer(nullptr)), R"({"ok":null})");
    EXPECT_EQ(reply_text(Error{"command x not found"}), R"({"err":"command x not found"})");
    // Korean text stays as it is in the reply, while the line break and the quote are escaped. In
    // the raw literal the backslashes are real characters of the expected text.
    EXPECT_EQ(reply_text(Answer("한글\n\"")), R"({"ok":"한글\n\""})");
}

} // namespace
} // namespace ulvo::shell_rules
