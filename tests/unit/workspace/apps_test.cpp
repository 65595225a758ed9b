// The app catalog and the installed-apps store.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include "common/files.hpp"
#include "common/text_format.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "workspace/apps.hpp"

namespace ulvo::workspace {
namespace {

namespace fs = std::filesystem;

// Array comparison is element by element, so a moved, renamed, added or dropped app fails here,
// not just a changed text.
TEST(AppCatalog, TenAppsInOrder) {
    const auto expected = Json::parse(R"json([
        {"id":"app_zapier","name":"Zapier Connect","desc":"9,000+ 앱과 ULVO를 연결하는 범용 자동화","category":"Workflow"},
        {"id":"app_make","name":"Make (Integromat)","desc":"시각적 플로우 설계를 통한 고급 자동화 브릿지","category":"Workflow"},
        {"id":"app_n8n","name":"n8n Orchestrator","desc":"오픈소스 기반의 자율 에이전트 워크플로우 제어","category":"Workflow"},
        {"id":"app_langgraph","name":"LangGraph Engine","desc":"상태 기반 멀티 에이전트 오케스트레이션","category":"Agentic"},
        {"id":"app_crewai","name":"CrewAI Manager","desc":"역할 기반 협업 에이전트 조직 및 관리","category":"Agentic"},
        {"id":"app_dify","name":"Dify LLMOps","desc":"기업용 LLM 앱 개발 및 API 관리 플랫폼","category":"Agentic"},
        {"id":"app_uipath","name":"UiPath RPA Bridge","desc":"데스크톱 및 웹 화면 조작 자동화 연동","category":"RPA"},
        {"id":"app_airtable","name":"Airtable DB","desc":"지능형 데이터베이스 연동 및 상태 저장","category":"Data"},
        {"id":"app_notion","name":"Notion AI Sync","desc":"문서 관리 및 지식 베이스 자동 동기화","category":"Document"},
        {"id":"app_retool","name":"Retool Admin","desc":"사내 관리 시스템 및 대시보드 즉시 구축","category":"System"}])json");
    EXPECT_EQ(to_json(get_available_apps()), expected);
    // The second call shows that reading the catalog once does not alter what the next caller
    // gets.
    EXPECT_EQ(to_json(get_available_apps()), expected);
}

// The expected days follow seconds % 28 + 1, with negative clocks counted as 0. For 1'700'000'000
// the remainder is 20, which gives day 21; 27 gives 28 and 28 wraps round to 1. The result stays
// within 1 to 28, so it is a valid day in every month.
TEST(InstallDay, FromTheClockSeconds) {
    const std::pair<long long, int> cases[] = {
        {1'735'689'600, 9}, {1'700'000'000, 21}, {0, 1}, {27, 28}, {28, 1}, {-1, 1},
        {-1'735'689'600, 1}};
    for (const auto& [seconds, day] : cases)
        EXPECT_EQ(install_day(seconds), day) << seconds;
}

// Each test gets its own home folder, and HOME points there, so the store under test is never the
// one of the user who runs the tests. The paths below repeat the layout that the store code
// derives from HOME; if that layout changes, they must change too.
class InstalledApps : public testing::Test {
  protected:
    test::TempDir home;
    // Declared after home because it reads home.path(). Members are destroyed in reverse order, so
    // this one goes before the directory it names.
    test::ScopedEnv home_env{"HOME", home.path().string()};
    fs::path ecosystem = home / ".ulvo" / "ecosystem";
    fs::path store = ecosystem / "installed_apps.json";

    // ASSERT_TRUE needs a void function and returns from this helper only; the calling test
    // carries on after a failed write.
    void write(std::string_view bytes) {
        fs::create_directories(ecosystem);
        ASSERT_TRUE(write_file_atomic(store, bytes));
    }
    // The fallback text is not JSON, so a test that parses it fails instead of taking a missing
    // store for an empty one.
    std::string store_text() { return read_file_bytes(store).value_or("<missing>"); }
    // Reads the raw file rather than calling get_installed_apps, so a fault in the reader cannot
    // hide one in the writer. Duplicates and file order are kept.
    std::vector<std::string> stored_ids() {
        std::vector<std::string> ids;
        for (const auto& app : Json::parse(store_text()))
            ids.push_back(app["id"].get<std::string>());
        return ids;
    }
    // Only the prefix is compared, because the end of the name varies. The iterator gives no fixed
    // order, so callers first check that there is exactly one file.
    std::vector<fs::path> kept_files() {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(ecosystem))
            if (entry.path().filename().string().starts_with("installed_apps.json.unreadable-"))
                kept.push_back(entry.path());
        return kept;
    }
    // Only the two {} pairs take values; the braces that enclose the JSON object stay as they are.
    // The result is one complete entry, and callers add the commas and the array brackets.
    static std::string stored(std::string_view id, bool enabled) {
        return fill(R"({"id":"{}","name":"n","desc":"d","category":"c","version":"1.0.0",)"
                    R"("installed_at":"2024-01-01T12:00:00","enabled":{}})",
                    id, enabled ? "true" : "false");
    }
};

TEST_F(InstalledApps, NoStoreIsAnEmptyListAndTheReadMakesOnlyTheFolder) {
    const auto apps = get_installed_apps();
    ASSERT_TRUE(apps) << apps.error();
    EXPECT_TRUE(apps->empty());
    ASSERT_TRUE(fs::is_directory(ecosystem));
    // An empty folder also rules out a lock file or a leftover temporary file, not just the store.
    EXPECT_TRUE(fs::is_empty(ecosystem));

    // A stored empty array reads the same as no store at all.
    write("[]");
    EXPECT_TRUE(get_installed_apps()->empty());
}

TEST_F(InstalledApps, InstallCopiesTheCatalogEntry) {
    const auto app = install_app("app_dify", Json::object());
    ASSERT_TRUE(app) << app.error();
    EXPECT_EQ(app->name, "Dify LLMOps");
    EXPECT_EQ(app->desc, "기업용 LLM 앱 개발 및 API 관리 플랫폼");
    EXPECT_EQ(app->category, "Agentic");
    EXPECT_EQ(app->version, "1.0.0");
    EXPECT_TRUE(app->enabled);
    // The day comes from the clock, so only its range can be checked; year, month and noon are
    // fixed. regex_match has to match the whole string, so a time zone or fraction at the end
    // would fail.
    EXPECT_TRUE(
        std::regex_match(app->installed_at, std::regex("2024-01-(0[1-9]|1[0-9]|2[0-8])T12:00:00")))
        << app->installed_at;
    // The returned record and the stored one must agree in every field, and the array must hold
    // nothing else.
    EXPECT_EQ(Json::parse(store_text()), Json::array({to_json(*app)}));
    // Parsing would hide the layout, so this checks the raw text: two-space indentation, with id
    // as the first key.
    EXPECT_TRUE(store_text().starts_with("[\n  {\n    \"id\": \"app_dify\",\n"));
}

TEST_F(InstalledApps, InstallRefusesUnknownAndInstalledIds) {
    // Ids are compared exactly: another letter case, a trailing space and the empty string all
    // count as unknown.
    for (const char* id : {"APP_ZAPIER", "app_zapier ", ""}) {
        const auto app = install_app(id, nullptr);
        ASSERT_FALSE(app) << id;
        EXPECT_EQ(app.error(), "앱을 찾을 수 없습니다.");
    }
    // A refused install must not create the store, since enable_app and remove_app tell a missing
    // store from an empty one.
    EXPECT_FALSE(fs::exists(store));

    ASSERT_TRUE(install_app("app_n8n", nullptr));
    const std::string before = store_text();
    const auto again = install_app("app_n8n", nullptr);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "이미 설치된 앱입니다.");
    // The second install is refused without touching the stored bytes, so the first entry keeps
    // its date and enabled state.
    EXPECT_EQ(store_text(), before);
}

TEST_F(InstalledApps, ConfigIsIgnored) {
    std::vector<InstalledApp> installed;
    // An object, a number and null stand for the shapes a caller may pass; none of them may be
    // refused or leave a trace in the record.
    for (const Json& config : {Json::parse(R"({"token":"x"})"), Json(42), Json(nullptr)}) {
        // Without this the second round would be refused because the app is already installed.
        fs::remove(store);
        const auto app = install_app("app_make", config);
        ASSERT_TRUE(app) << config.dump();
        installed.push_back(*app);
    }
    for (auto& app : installed)
        app.installed_at.clear(); // the day may move on between calls
    EXPECT_EQ(to_json(installed[0]), to_json(installed[1]));
    EXPECT_EQ(to_json(installed[0]), to_json(installed[2]));
}

TEST_F(InstalledApps, EnableSwitchesOnTheFirstMatchOnly) {
    // The id "a" is stored twice, at positions 0 and 2, to tell a change of the first match from a
    // change of every match.
    write("[" + stored("a", false) + "," + stored("b", false) + "," + stored("a", false) + "]");
    ASSERT_TRUE(enable_app("a"));
    const auto apps = get_installed_apps();
    ASSERT_TRUE(apps);
    EXPECT_TRUE((*apps)[0].enabled);
    EXPECT_FALSE((*apps)[1].enabled);
    EXPECT_FALSE((*apps)[2].enabled);

    // Taken after the first enable_app has rewritten the store, so the text already has the
    // writer's layout. An unknown id is a success and leaves that text the same.
    const std::string before = store_text();
    ASSERT_TRUE(enable_app("zzz"));
    EXPECT_EQ(store_text(), before);
}

// Unlike enabling, removal applies to all entries with the id: a, b, a, c becomes b, c. An unknown
// id is again a success.
TEST_F(InstalledApps, RemoveTakesOutEveryMatchAndLeavesAnEmptyArray) {
    write("[" + stored("a", true) + "," + stored("b", true) + "," + stored("a", true) + "," +
          stored("c", false) + "]");
    ASSERT_TRUE(remove_app("a"));
    EXPECT_EQ(stored_ids(), (std::vector<std::string>{"b", "c"}));
    ASSERT_TRUE(remove_app("nope"));
    ASSERT_TRUE(remove_app("b"));
    ASSERT_TRUE(remove_app("c"));
    // The last removal leaves an empty array rather than deleting the file, so later calls still
    // find a store.
    EXPECT_EQ(store_text(), "[]");
}

// A missing store is an error, whereas an unknown id in an existing store is a success. The loop
// can list both functions because they have the same signature.
TEST_F(InstalledApps, EnableAndRemoveNeedAStore) {
    for (const auto& change : {enable_app, remove_app}) {
        const auto result = change("app_zapier");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "앱이 설치되지 않았습니다.");
    }
    // is_empty throws for a path that does not exist, so this also shows that the folder itself
    // was made.
    EXPECT_TRUE(fs::is_empty(ecosystem)) << "neither the store nor its lock file";
}

// One kind of change to the store. The wrapped call is reduced to success or failure, because
// installing returns a record and the other two do not.
struct Change {
    std::string name;
    std::function<bool()> run;
    std::vector<std::string> ids_after;
};

TEST_F(InstalledApps, UnusableStoreIsKeptAsideBeforeAChange) {
    // In turn: no bytes, only blanks, no JSON, an object in place of the array, text after a
    // complete array, and an entry that lacks enabled.
    const std::string contents[] = {
        "",
        " \n", // perhaps just emptied by another writer
        "oops",
        "{}",
        "[" + stored("a", true) + "] x",
        R"([{"id":"a","name":"n","desc":"d","category":"c","version":"1",)"
        R"("installed_at":"t"}])"};
    // Each change then starts from an empty list, so installing leaves one id, while enabling and
    // removing find no match and still succeed.
    const Change changes[] = {
        {"install", [] { return install_app("app_retool", nullptr).has_value(); }, {"app_retool"}},
        {"enable", [] { return enable_app("a").has_value(); }, {}},
        {"remove", [] { return remove_app("a").has_value(); }, {}},
    };
    for (const auto& change : changes) {
        for (const auto& content : contents) {
            SCOPED_TRACE(change.name + " over " + content);
            write(content);
            // Reading reports the problem; only the change that follows may move the old content
            // out of the way.
            EXPECT_FALSE(get_installed_apps());
            ASSERT_TRUE(change.run());
            // The empty lists also prove that a new store was written, since stored_ids cannot
            // parse a missing one.
            EXPECT_EQ(stored_ids(), change.ids_after);
            const auto kept = kept_files();
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(read_file_bytes(kept[0]).value_or("<missing>"), content);
            // Cleared so that the next round again expects exactly one kept file.
            fs::remove(kept[0]);
        }
    }
}

TEST_F(InstalledApps, BytesThatAreNotTextAreKeptAsideByAnInstallAndReportedOtherwise) {
    // C3 opens a two-byte UTF-8 sequence, but 28 is not a continuation byte, so the text cannot be
    // decoded even though its brackets and quotes are in place.
    const std::string content = "[\"\xC3\x28\"]";
    write(content);
    EXPECT_EQ(get_installed_apps().error(), "stream did not contain valid UTF-8");
    // Enabling and removing stop here with an error, unlike with text that is merely bad JSON,
    // which they set aside. Only an install starts afresh.
    EXPECT_EQ(enable_app("a").error(), "stream did not contain valid UTF-8");
    EXPECT_EQ(remove_app("a").error(), "stream did not contain valid UTF-8");
    EXPECT_TRUE(kept_files().empty());
    ASSERT_TRUE(install_app("app_retool", nullptr));
    EXPECT_EQ(stored_ids(), std::vector<std::string>{"app_retool"});
    const auto kept = kept_files();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file_bytes(kept[0]).value_or("<missing>"), content);
}

TEST_F(InstalledApps, StoreThatIsADirectoryIsAnErrorAndStaysAsItIs) {
    // A directory at the store's path can be neither read nor replaced as a file. It is not set
    // aside either, so all four calls give the system's error.
    fs::create_directories(store);
    EXPECT_EQ(get_installed_apps().error(), "Is a directory (os error 21)");
    EXPECT_EQ(install_app("app_dify", nullptr).error(), "Is a directory (os error 21)");
    EXPECT_EQ(enable_app("app_dify").error(), "Is a directory (os error 21)");
    EXPECT_EQ(remove_app("app_dify").error(), "Is a directory (os error 21)");
    EXPECT_TRUE(fs::is_directory(store));
}

// Each install reads the list, adds one entry and writes it back. Unless these steps exclude each
// other, two threads could read the same list and the later write would drop the other's app.
TEST_F(InstalledApps, ConcurrentInstallsAllReachTheStore) {
    std::vector<std::thread> threads;
    // The lambda holds its own copy of the id, because the loop variable has moved on by the time
    // the thread runs.
    for (const auto& app : get_available_apps())
        threads.emplace_back([id = app.id] { EXPECT_TRUE(install_app(id, nullptr)); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(stored_ids().size(), get_available_apps().size());
}

} // namespace
} // namespace ulvo::workspace
