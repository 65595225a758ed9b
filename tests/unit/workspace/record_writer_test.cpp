// The JSON value and pretty text forms of the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "workspace/records.hpp"

namespace ulvo::workspace {
namespace {

// Checks the text forms of the workspace records. Short hand-written cases fix the pretty layout,
// the escapes, the treatment of absent optionals and the number format, and one case reads pretty
// text back through read_list. The rest compares two routes to compact text: to_compact_text,
// which goes straight from records, and the dump of the value built by to_json. Pieces supplies a
// repeatable stream of awkward strings and numbers for those records, and expect_same_compact_text
// requires both routes to give the same bytes.
TEST(PrettyText, BuiltInSkillIsExactlyEightLines) {
    const std::vector<Skill> list{
        {"s1", "Surgical Patching", "SEARCH/REPLACE file editing", "active"}};
    EXPECT_EQ(to_pretty_text(list), "[\n"
                                    "  {\n"
                                    "    \"id\": \"s1\",\n"
                                    "    \"name\": \"Surgical Patching\",\n"
                                    "    \"capability\": \"SEARCH/REPLACE file editing\",\n"
                                    "    \"status\": \"active\"\n"
                                    "  }\n"
                                    "]");
}

// An empty list stays on one line: the line break that follows the opening bracket of a filled
// list is left out.
TEST(PrettyText, EmptyListIsTwoCharacters) {
    EXPECT_EQ(to_pretty_text(std::vector<Project>{}), "[]");
}

TEST(PrettyText, EscapesOnlyQuoteBackslashAndControlCharacters) {
    // The slash, the Korean text, the accented letter and byte 0x7f must pass through as they are.
    // The quote, the backslash and the bytes below 0x20 must be escaped.
    const std::vector<Connector> list{{"c", "한글/slash\"q\\b", "\b\t\n\f\r\x01\x1f\x7f", "é"}};
    const std::string text = to_pretty_text(list);
    EXPECT_NE(text.find(R"("name": "한글/slash\"q\\b")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("service_type": "\b\t\n\f\r\u0001\u001f)"
                        "\x7f\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"status\": \"é\""), std::string::npos) << text;
}

TEST(PrettyText, ChatItemsLeaveOutAbsentInputAndResponse) {
    // Input is absent and response is present, so the text must go from date straight to response,
    // with the commas still right.
    const std::vector<ChatHistoryItem> list{{"a", "t", "d", std::nullopt, "r"}};
    EXPECT_EQ(to_pretty_text(list),
              "[\n  {\n    \"id\": \"a\",\n    \"title\": \"t\",\n    \"date\": \"d\",\n"
              "    \"response\": \"r\"\n  }\n]");
}

TEST(JsonValue, ChatItemMembersFollowWhatIsPresent) {
    EXPECT_EQ(to_json(ChatHistoryItem{"a", "t", "d", {}, {}}).dump(),
              R"({"id":"a","title":"t","date":"d"})");
    EXPECT_EQ(to_json(ChatHistoryItem{"a", "t", "d", {}, "r"}).dump(),
              R"({"id":"a","title":"t","date":"d","response":"r"})");
    // An empty string counts as present. Only an optional without a value drops its member, so
    // input and response both appear here as "".
    EXPECT_EQ(to_json(ChatHistoryItem{"a", "t", "d", "", ""}).dump(),
              R"({"id":"a","title":"t","date":"d","input":"","response":""})");
}

// These records differ from chat items: an optional without a value keeps its member and is
// written as null, so the set of members does not depend on the data.
TEST(JsonValue, AbsentOptionalsAreNullMembers) {
    EXPECT_EQ(to_json(Agent{"a", "n", "c", "s", "d", std::nullopt}).dump(),
              R"({"id":"a","name":"n","category":"c","status":"s","description":"d","path":null})");
    EXPECT_EQ(to_json(FileNode{"f", "/f", false, std::nullopt}).dump(),
              R"({"name":"f","path":"/f","is_dir":false,"children":null})");
    EXPECT_EQ(
        to_json(OAuthService{"oauth_x", "x", "connected", std::nullopt, std::nullopt}).dump(),
        R"({"id":"oauth_x","service":"x","status":"connected","created_at":null,"scopes":null})");
    // Quality is absent while style is set, which shows that each optional is judged by itself.
    EXPECT_EQ(
        to_json(GeneratedImage{"i", "p", "m", "u", "s", "c", std::nullopt, "vivid", "1024x1024"})
            .dump(),
        R"({"id":"i","prompt":"p","model":"m","image_url":"u","status":"s","created_at":"c",)"
        R"("quality":null,"style":"vivid","size":"1024x1024"})");
}

TEST(JsonValue, NestedChildrenAndArbitraryLogs) {
    // The directory holds a list of children, while the file inside it has no list at all and is
    // written with null rather than [].
    FileNode root{"d", "/d", true, std::vector<FileNode>{{"f", "/d/f", false, std::nullopt}}};
    EXPECT_EQ(
        to_json(root).dump(),
        R"({"name":"d","path":"/d","is_dir":true,"children":[{"name":"f","path":"/d/f","is_dir":false,"children":null}]})");
    // The largest 64-bit count has to come out digit for digit; a detour through a double or a
    // signed integer would change it. The log entries are free-form JSON, here a bare number and a
    // nested object, and are written unchanged.
    SecurityInfo info{std::numeric_limits<std::uint64_t>::max(),
                      "now",
                      "low",
                      {Json(1), Json::parse(R"({"a":[null]})")}};
    EXPECT_EQ(
        to_json(info).dump(),
        R"({"total_events":18446744073709551615,"last_audit":"now","threat_level":"low","logs":[1,{"a":[null]}]})");
}

TEST(JsonValue, FloatsKeepAFractionAndNonFiniteBecomesNull) {
    NPUInfo info{"M", 16, 38.0, 8, 16, false, false, false, false, "cpu", {}};
    // A whole number held in a double keeps its fraction, so 38.0 is not shortened to 38 and still
    // reads as a floating-point value.
    EXPECT_NE(to_json(info).dump().find(R"("ane_tops":38.0)"), std::string::npos);
    info.ane_tops = 0.1;
    EXPECT_NE(to_json(info).dump().find(R"("ane_tops":0.1)"), std::string::npos);
    // JSON has no notation for infinity or NaN, so the member stays and its value becomes null.
    info.ane_tops = std::numeric_limits<double>::infinity();
    EXPECT_NE(to_json(info).dump().find(R"("ane_tops":null)"), std::string::npos);
    info.ane_tops = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(to_json(info).dump().find(R"("ane_tops":null)"), std::string::npos);
    // Comparing "not found" with false turns the check round: it passes when the text is there, so
    // an empty list is written as [] and not as null.
    EXPECT_EQ(to_json(info).dump().find("available_backends\":[]") == std::string::npos, false);
}

TEST(RoundTrip, PrettyTextReadsBackToTheSameRecords) {
    // The second record carries what escaping could damage on the way back: quotes, a lone
    // backslash, a tab and empty strings.
    const std::vector<InstalledApp> apps{{"app_dify", "Dify LLMOps", "기업용 LLM 앱", "Agentic",
                                          "1.0.0", "2024-01-09T12:00:00", true},
                                         {"x", "\"q\"", "\\", "\t", "", "", false}};
    const auto back = read_list<InstalledApp>(to_pretty_text(apps));
    // This has to stop the test on failure, because the lines below dereference the result.
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].desc, "기업용 LLM 앱");
    EXPECT_EQ((*back)[1].name, "\"q\"");
    EXPECT_EQ((*back)[1].category, "\t");
    EXPECT_FALSE((*back)[1].enabled);
}

// ---- compact text written straight from records ------------------------------------------
// It must be the very bytes of the value form's compact text: answers reach the page that way.

class Pieces {
  public:
    // The seed fixes the whole sequence, so a failing run can be repeated exactly.
    explicit Pieces(std::uint32_t seed) : m_state(seed) {}
    // A linear congruential step; unsigned arithmetic wraps by definition. The low eight bits are
    // dropped because they repeat quickly: with an odd multiplier and an odd increment the lowest
    // bit simply alternates, which would make a choice by % 2 regular. Results lie below 2^24.
    std::uint32_t next() {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    std::string text() {
        // The string with the nul byte needs its length, 3 + 1 + 4 = 8, or construction would stop
        // at the nul. The part that starts with a double backslash is a real backslash followed by
        // u0041, so a writer must escape the backslash and not produce an escape for the letter A.
        static const std::vector<std::string> parts = {"",
                                                       "plain",
                                                       " ",
                                                       "프로젝트 회의 요약",
                                                       "\"quoted\"",
                                                       "back\\slash",
                                                       "line\nfeed",
                                                       "tab\t",
                                                       std::string("nul\0byte", 8),
                                                       "\x01\x02\x1f",
                                                       "\x7f",
                                                       "/slash/",
                                                       "é",
                                                       "😀",
                                                       "\u2028",
                                                       "\\u0041 stays text",
                                                       "{\"not\": [\"json\"]}",
                                                       "0123456789abcdef0123456789abcdef"};
        std::string out;
        // Zero to five parts are joined, and zero gives an empty string. Joining also puts escaped
        // and plain stretches next to each other in changing order.
        const std::uint32_t count = next() % 6;
        for (std::uint32_t i = 0; i < count; ++i)
            out += parts[next() % parts.size()];
        return out;
    }
    std::optional<std::string> maybe_text() {
        return next() % 3 == 0 ? std::nullopt : std::optional(text());
    }
    double number() {
        // Includes negative zero, the smallest positive double (5e-324), very large and very small
        // magnitudes, and the non-finite values that have to become null.
        static const double values[] = {0.0,
                                        -0.0,
                                        38.0,
                                        0.1,
                                        1e-7,
                                        1.5e300,
                                        -2.5,
                                        1e16,
                                        123456.789,
                                        std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN(),
                                        5e-324};
        return values[next() % std::size(values)];
    }

  private:
    std::uint32_t m_state;
};

template <class Record> void expect_same_compact_text(const std::vector<Record>& list) {
    const std::string direct = to_compact_text(list);
    // The arguments ask for no indentation, for non-ASCII characters as they are, and for invalid
    // UTF-8 to be replaced. With the default handler, dump would throw on broken strings.
    const std::string through_value =
        to_json(list).dump(-1, ' ', false, Json::error_handler_t::replace);
    // The sizes must be equal before std::mismatch runs, since it walks the second string for the
    // full length of the first. A failure here leaves only this helper, and the calling test goes
    // on with its next list.
    ASSERT_EQ(direct.size(), through_value.size());
    // Comparing to a bool keeps two very long strings out of the failure message; the offset of
    // the first difference is printed instead.
    EXPECT_TRUE(direct == through_value)
        << "first difference at byte "
        << std::mismatch(direct.begin(), direct.end(), through_value.begin()).first -
               direct.begin();
}

TEST(CompactText, EveryRecordTypeMatchesItsValueForm) {
    // One generator feeds all the lists, so adding or removing a draw anywhere shifts every value
    // after it.
    Pieces p(12);
    std::vector<ChatHistoryItem> chats;
    std::vector<Project> projects;
    std::vector<Skill> skills;
    std::vector<Connector> connectors;
    std::vector<InstalledApp> apps;
    std::vector<AppItem> items;
    std::vector<Agent> agents;
    std::vector<OAuthService> oauth;
    std::vector<GeneratedImage> images;
    std::vector<AuthProviderStatus> providers;
    std::vector<NPUInfo> npus;
    std::vector<SecurityInfo> security;
    std::vector<FileNode> nodes;
    for (int i = 0; i < 3000; ++i) {
        // Braced initialisers are evaluated from left to right, which keeps the order of draws
        // fixed. As ordinary function arguments they could be drawn in a different order by
        // another compiler.
        chats.push_back({p.text(), p.text(), p.text(), p.maybe_text(), p.maybe_text()});
        projects.push_back({p.text(), p.text(), p.text(), p.text()});
        skills.push_back({p.text(), p.text(), p.text(), p.text()});
        connectors.push_back({p.text(), p.text(), p.text(), p.text()});
        apps.push_back(
            {p.text(), p.text(), p.text(), p.text(), p.text(), p.text(), p.next() % 2 == 0});
        items.push_back({p.text(), p.text(), p.text(), p.text()});
        agents.push_back({p.text(), p.text(), p.text(), p.text(), p.text(), p.maybe_text()});
        // Scopes are either absent or a list of two strings, so both the null and the array form
        // are met.
        std::optional<std::vector<std::string>> scopes;
        if (p.next() % 2) scopes = std::vector<std::string>{p.text(), p.text()};
        oauth.push_back({p.text(), p.text(), p.text(), p.maybe_text(), scopes});
        images.push_back({p.text(), p.text(), p.text(), p.text(), p.text(), p.text(),
                          p.maybe_text(), p.maybe_text(), p.text()});
        providers.push_back({p.text(), p.text(), p.next() % 2 == 1, p.text()});
        // The drawn integer covers both signs: 0 to 2^24 - 1, less 2^23, gives -8388608 to
        // 8388607. The two fixed limits add the longest 32-bit values.
        npus.push_back({p.text(),
                        static_cast<std::int32_t>(p.next()) - (1 << 23),
                        p.number(),
                        std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(),
                        true,
                        false,
                        p.next() % 2 == 0,
                        true,
                        p.text(),
                        {p.text(), p.text()}});
        // Subtracting less than 2^24 from the maximum keeps the count above the signed 64-bit
        // range, so writing it as signed would show.
        security.push_back(
            {std::numeric_limits<std::uint64_t>::max() - p.next(),
             p.text(),
             p.text(),
             {Json(p.text()), Json(p.number()), Json::parse(R"({"a":[null,1,-1,"한"]})")}});
        // One child has no list and the other an empty one, so null and [] both occur below the
        // top level.
        std::vector<FileNode> children{{p.text(), p.text(), false, std::nullopt},
                                       {p.text(), p.text(), true, std::vector<FileNode>{}}};
        nodes.push_back(
            {p.text(), p.text(), true, p.next() % 2 ? std::optional(children) : std::nullopt});
    }
    expect_same_compact_text(chats);
    expect_same_compact_text(projects);
    expect_same_compact_text(skills);
    expect_same_compact_text(connectors);
    expect_same_compact_text(apps);
    expect_same_compact_text(items);
    expect_same_compact_text(agents);
    expect_same_compact_text(oauth);
    expect_same_compact_text(images);
    expect_same_compact_text(providers);
    expect_same_compact_text(npus);
    expect_same_compact_text(security);
    expect_same_compact_text(nodes);
    // The generated lists all hold records, so the empty list is compared separately.
    expect_same_compact_text(std::vector<Project>{});
}

// Records that hold bytes which are not UTF-8 (built by other means than our readers) are
// written as the library writes them, replacement and all.
TEST(CompactText, BrokenUtf8IsReplacedLikeTheLibraryDoes) {
    // Four kinds of damage: a byte that never occurs in UTF-8, a lead byte at the end of a string,
    // an encoded surrogate, and a three-byte sequence cut short by a space.
    expect_same_compact_text(
        std::vector<Project>{{"\xff", "a\xc3", "\xed\xa0\x80", "ok \xe2\x82 tail"}});
    // One broken string among many good ones, escapes around it, and a broken tail that the
    // next string's bytes would complete if the writer ever joined them.
    std::vector<Project> mixed(500, Project{"p", "줄\n\"인용\"", "/경로", "설명"});
    // Description ends one record and id begins the next, so these two strings are neighbours.
    // Bytes EA B0 followed by 80 would form one valid character, U+AC00.
    mixed[250].description = "끝 \xea\xb0";
    mixed[251].id = "\x80 이어짐";
    expect_same_compact_text(mixed);
}

} // namespace
} // namespace ulvo::workspace
