// The JSON value and pretty text forms of the records.
#include <gtest/gtest.h>

#include <limits>

#include "workspace/records.hpp"

namespace ulvo::workspace {
namespace {

TEST(PrettyText, BuiltInSkillIsExactlyEightLines) {
    const std::vector<Skill> list{{"s1", "Surgical Patching", "SEARCH/REPLACE file editing", "active"}};
    EXPECT_EQ(to_pretty_text(list),
              "[\n"
              "  {\n"
              "    \"id\": \"s1\",\n"
              "    \"name\": \"Surgical Patching\",\n"
              "    \"capability\": \"SEARCH/REPLACE file editing\",\n"
              "    \"status\": \"active\"\n"
              "  }\n"
              "]");
}

TEST(PrettyText, EmptyListIsTwoCharacters) { EXPECT_EQ(to_pretty_text(std::vector<Project>{}), "[]"); }

TEST(PrettyText, EscapesOnlyQuoteBackslashAndControlCharacters) {
    const std::vector<Connector> list{{"c", "한글/slash\"q\\b", "\b\t\n\f\r\x01\x1f\x7f", "é"}};
    const std::string text = to_pretty_text(list);
    EXPECT_NE(text.find(R"("name": "한글/slash\"q\\b")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("service_type": "\b\t\n\f\r\u0001\u001f)" "\x7f\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"status\": \"é\""), std::string::npos) << text;
}

TEST(PrettyText, ChatItemsLeaveOutAbsentInputAndResponse) {
    const std::vector<ChatHistoryItem> list{{"a", "t", "d", std::nullopt, "r"}};
    EXPECT_EQ(to_pretty_text(list),
              "[\n  {\n    \"id\": \"a\",\n    \"title\": \"t\",\n    \"date\": \"d\",\n"
              "    \"response\": \"r\"\n  }\n]");
}

TEST(JsonValue, ChatItemMembersFollowWhatIsPresent) {
    EXPECT_EQ(to_json(ChatHistoryItem{"a", "t", "d", {}, {}}).dump(), R"({"id":"a","title":"t","date":"d"})");
    EXPECT_EQ(to_json(ChatHistoryItem{"a", "t", "d", {}, "r"}).dump(),
              R"({"id":"a","title":"t","date":"d","response":"r"})");
    EXPECT_EQ(to_json(ChatHistoryItem{"a", "t", "d", "", ""}).dump(),
              R"({"id":"a","title":"t","date":"d","input":"","response":""})");
}

TEST(JsonValue, AbsentOptionalsAreNullMembers) {
    EXPECT_EQ(to_json(Agent{"a", "n", "c", "s", "d", std::nullopt}).dump(),
              R"({"id":"a","name":"n","category":"c","status":"s","description":"d","path":null})");
    EXPECT_EQ(to_json(FileNode{"f", "/f", false, std::nullopt}).dump(),
              R"({"name":"f","path":"/f","is_dir":false,"children":null})");
    EXPECT_EQ(to_json(OAuthService{"oauth_x", "x", "connected", std::nullopt, std::nullopt}).dump(),
              R"({"id":"oauth_x","service":"x","status":"connected","created_at":null,"scopes":null})");
    EXPECT_EQ(to_json(GeneratedImage{"i", "p", "m", "u", "s", "c", std::nullopt, "vivid", "1024x1024"}).dump(),
              R"({"id":"i","prompt":"p","model":"m","image_url":"u","status":"s","created_at":"c",)"
              R"("quality":null,"style":"vivid","size":"1024x1024"})");
}

TEST(JsonValue, NestedChildrenAndArbitraryLogs) {
    FileNode root{"d", "/d", true, std::vector<FileNode>{{"f", "/d/f", false, std::nullopt}}};
    EXPECT_EQ(to_json(root).dump(),
              R"({"name":"d","path":"/d","is_dir":true,"children":[{"name":"f","path":"/d/f","is_dir":false,"children":null}]})");
    SecurityInfo info{std::numeric_limits<std::uint64_t>::max(), "now", "low", {Json(1), Json::parse(R"({"a":[null]})")}};
    EXPECT_EQ(to_json(info).dump(),
              R"({"total_events":18446744073709551615,"last_audit":"now","threat_level":"low","logs":[1,{"a":[null]}]})");
}

TEST(JsonValue, FloatsKeepAFractionAndNonFiniteBecomesNull) {
    NPUInfo info{"M", 16, 38.0, 8, 16, false, false, false, false, "cpu", {}};
    EXPECT_NE(to_json(info).dump().find(R"("ane_tops":38.0)"), std::string::npos);
    info.ane_tops = 0.1;
    EXPECT_NE(to_json(info).dump().find(R"("ane_tops":0.1)"), std::string::npos);
    info.ane_tops = std::numeric_limits<double>::infinity();
    EXPECT_NE(to_json(info).dump().find(R"("ane_tops":null)"), std::string::npos);
    info.ane_tops = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(to_json(info).dump().find(R"("ane_tops":null)"), std::string::npos);
    EXPECT_EQ(to_json(info).dump().find("available_backends\":[]") == std::string::npos, false);
}

TEST(RoundTrip, PrettyTextReadsBackToTheSameRecords) {
    const std::vector<InstalledApp> apps{{"app_dify", "Dify LLMOps", "기업용 LLM 앱", "Agentic", "1.0.0",
                                          "2024-01-09T12:00:00", true},
                                         {"x", "\"q\"", "\\", "\t", "", "", false}};
    const auto back = read_list<InstalledApp>(to_pretty_text(apps));
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].desc, "기업용 LLM 앱");
    EXPECT_EQ((*back)[1].name, "\"q\"");
    EXPECT_EQ((*back)[1].category, "\t");
    EXPECT_FALSE((*back)[1].enabled);
}

} // namespace
} // namespace ulvo::workspace
