// The OAuth service list read from oauth_credentials.json.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.hpp"
#include "support/case_name.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "workspace/oauth.hpp"

namespace ulvo::workspace {
namespace {

namespace fs = std::filesystem;

// Each test puts bytes at the credentials path under a temporary HOME, calls get_oauth_services
// and checks the list or the error text. The fixed tests cover a missing and an unreadable file.
// The parameterised ones reuse the same fixture to pin how file content maps to the JSON answer.
class OAuthFile : public testing::Test {
  protected:
    // Declared first because the initialisers of home_env and file both read it. Destruction runs
    // in reverse, so home_env goes before the folder it names.
    test::TempDir home;
    test::ScopedEnv home_env{"HOME", home.path().string()};
    fs::path file = home / ".ulvo" / "ecosystem" / "oauth_credentials.json";

    // A failed ASSERT here returns only from this helper; the calling test carries on.
    void write(std::string_view bytes) {
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(write_file_atomic(file, bytes));
    }
};

// Nothing is written first, so the folder found afterwards was made by the read itself.
TEST_F(OAuthFile, NoFileIsAnEmptyListAndTheReadMakesOnlyTheFolder) {
    const auto services = get_oauth_services();
    ASSERT_TRUE(services) << services.error();
    EXPECT_TRUE(services->empty());
    ASSERT_TRUE(fs::is_directory(file.parent_path()));
    EXPECT_TRUE(fs::is_empty(file.parent_path()));
}

TEST_F(OAuthFile, UnreadableFileIsAnError) {
    // 0xE9 opens a three-byte UTF-8 sequence, but a quote follows instead of a continuation byte.
    write("{\"caf\xE9\":{}}");
    EXPECT_EQ(get_oauth_services().error(), "stream did not contain valid UTF-8");
    // The regular file has to go first, or create_directories could not put a folder at the same
    // path.
    fs::remove(file);
    fs::create_directories(file);
    EXPECT_EQ(get_oauth_services().error(), "Is a directory (os error 21)");
}

struct Case {
    std::string name;
    std::string file;
    std::string answer; // the answer as a JSON value
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// OAuthFile already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class OAuthEntries : public OAuthFile, public testing::WithParamInterface<Case> {};

TEST_P(OAuthEntries, Answer) {
    write(GetParam().file);
    const auto services = get_oauth_services();
    // Malformed JSON must still succeed, with an empty list; only a failed read is an error.
    ASSERT_TRUE(services) << services.error();
    EXPECT_EQ(to_json(*services), Json::parse(GetParam().answer));
}

// A wrongly typed field costs only itself: created_at 5 becomes null, and 7 is dropped from the
// scopes. Text that does not parse empties the whole list. Depth counts the outer object: 126
// arrays make 127 levels and pass, 127 make 128 and fail. A repeated key keeps its first place but
// takes the last value, so g stays ahead of h with scope b.
INSTANTIATE_TEST_SUITE_P(
    Files, OAuthEntries,
    testing::Values(
        Case{"array", "[1, 2]", "[]"}, Case{"not_json", "{\"github\":", "[]"},
        Case{"empty", "", "[]"},
        Case{"full_entry",
             R"({"github":{"created_at":"2025-03-01T10:00:00Z","scopes":["repo"],"token":"t"}})",
             R"([{"id":"oauth_github","service":"github","status":"connected",
                  "created_at":"2025-03-01T10:00:00Z","scopes":["repo"]}])"},
        Case{
            "wrong_types", R"({"slack":{"created_at":5,"scopes":["a",7,"b"]}})",
            R"([{"id":"oauth_slack","service":"slack","status":"connected","created_at":null,"scopes":["a","b"]}])"},
        Case{
            "scopes_text", R"({"s":{"scopes":"read"}})",
            R"([{"id":"oauth_s","service":"s","status":"connected","created_at":null,"scopes":null}])"},
        Case{
            "scopes_empty", R"({"s":{"scopes":[]}})",
            R"([{"id":"oauth_s","service":"s","status":"connected","created_at":null,"scopes":[]}])"},
        Case{
            "value_not_object", R"({"x":"x"})",
            R"([{"id":"oauth_x","service":"x","status":"connected","created_at":null,"scopes":null}])"},
        Case{
            "file_order", R"({"zeta":{},"alpha":null})",
            R"([{"id":"oauth_zeta","service":"zeta","status":"connected","created_at":null,"scopes":null},
                 {"id":"oauth_alpha","service":"alpha","status":"connected","created_at":null,"scopes":null}])"},
        Case{"byte_order_mark", "\xEF\xBB\xBF{\"github\":{}}", "[]"},
        Case{"comment", "{\"github\":{}} // note", "[]"},
        Case{"nested_too_deep", "{\"deep\":" + std::string(127, '[') + std::string(127, ']') + "}",
             "[]"},
        Case{
            "nested_deep_but_allowed",
            "{\"deep\":" + std::string(126, '[') + std::string(126, ']') + "}",
            R"([{"id":"oauth_deep","service":"deep","status":"connected","created_at":null,"scopes":null}])"},
        Case{
            "repeated_key_takes_the_last_value",
            R"({"g":{"scopes":["a"]},"h":1,"g":{"scopes":["b"]}})",
            R"([{"id":"oauth_g","service":"g","status":"connected","created_at":null,"scopes":["b"]},
                 {"id":"oauth_h","service":"h","status":"connected","created_at":null,"scopes":null}])"}),
    test::CaseName{});

} // namespace
} // namespace ulvo::workspace
