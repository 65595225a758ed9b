// The project, skill and connector stores: built-in lists, ids, unusable files, concurrent adds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "common/files.hpp"
#include "support/case_name.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "workspace/stores.hpp"

namespace ulvo::workspace {
namespace {

namespace fs = std::filesystem;

// Runs the read and add commands for projects, skills and connectors against real files below a
// temporary home folder. The Stores fixture points HOME at a new directory, so a test begins
// without any store, and its helpers write store files, read them back and find those an add has
// kept aside. The k_adds table puts the three stores behind the same function types, so one test
// body can cover them all. The last tests cover many adds at once and the fallback to the working
// directory.
std::string at(const std::string& message, int line, int column) {
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

class Stores : public testing::Test {
  protected:
    // Must stay the first member: home_env and ecosystem are initialised from it, and members are
    // destroyed in reverse order, so the directory outlives both.
    test::TempDir home;
    test::ScopedEnv home_env{"HOME", home.path().string()};
    fs::path ecosystem = home / ".ulvo" / "ecosystem";

    // A failed assertion in here returns from this helper only; the calling test carries on.
    void write(const std::string& file, std::string_view bytes) {
        fs::create_directories(ecosystem);
        ASSERT_TRUE(write_file_atomic(ecosystem / file, bytes));
    }
    // A file that cannot be read turns into a marker text, so it shows up as an ordinary mismatch.
    std::string file_text(const std::string& file) {
        return read_file_bytes(ecosystem / file).value_or("<missing>");
    }
    // Files that a change kept aside.
    std::vector<std::string> kept_files() {
        // The folder must exist, since the iterator throws otherwise. Directory order is
        // unspecified, so the tests check that there is exactly one name before they use it.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(ecosystem)) {
            const auto name = entry.path().filename().string();
            if (name.find(".unreadable-") != std::string::npos) names.push_back(name);
        }
        return names;
    }
};

TEST_F(Stores, MissingFilesAnswerBuiltInListsAndTheReadsMakeOnlyTheFolder) {
    // Makes sure that the folder found at the end was created by the reads below.
    ASSERT_FALSE(fs::exists(home / ".ulvo"));

    const auto projects = get_projects();
    ASSERT_TRUE(projects) << projects.error();
    EXPECT_EQ(to_json(*projects), Json::parse(R"([
        {"id":"p1","name":"ULVO Platform","path":"/opt/ulvo/platform","description":"AI Reasoning Infrastructure"},
        {"id":"p2","name":"Quellor Engine","path":"/opt/ulvo/quellor-engine","description":"3D Visualizer Core"}])"));

    const auto skills = get_skills();
    ASSERT_TRUE(skills) << skills.error();
    EXPECT_EQ(to_json(*skills), Json::parse(R"([
        {"id":"s1","name":"Surgical Patching","capability":"SEARCH/REPLACE file editing","status":"active"},
        {"id":"s2","name":"Self-Healing","capability":"Automated error diagnostics","status":"active"}])"));

    const auto connectors = get_connectors();
    ASSERT_TRUE(connectors) << connectors.error();
    // Connectors have no built-in entries; a missing file simply means an empty list.
    EXPECT_TRUE(connectors->empty());

    ASSERT_TRUE(fs::is_directory(ecosystem));
    EXPECT_TRUE(fs::is_empty(ecosystem)) << "no store file, no lock file";
}

TEST_F(Stores, FirstAddReplacesTheBuiltInList) {
    // The built-in list has two skills, yet the new one becomes skill_1 and is alone in the file:
    // built-in entries are neither counted nor saved.
    const auto skill = add_skill("Refactor", "Rename symbols");
    ASSERT_TRUE(skill) << skill.error();
    EXPECT_EQ(
        to_json(*skill),
        Json::parse(
            R"({"id":"skill_1","name":"Refactor","capability":"Rename symbols","status":"active"})"));
    EXPECT_EQ(file_text("skills.json"), "[\n"
                                        "  {\n"
                                        "    \"id\": \"skill_1\",\n"
                                        "    \"name\": \"Refactor\",\n"
                                        "    \"capability\": \"Rename symbols\",\n"
                                        "    \"status\": \"active\"\n"
                                        "  }\n"
                                        "]");
    const auto skills = get_skills();
    ASSERT_TRUE(skills);
    ASSERT_EQ(skills->size(), 1u);
    EXPECT_EQ((*skills)[0].id, "skill_1");

    // The text is stored as given. Outer spaces stay, the path may be relative and need not exist,
    // and the description may be empty. Numbering starts at 1 again because each store counts its
    // own records.
    const auto project = add_project(" 한글 프로젝트 ", "relative/not-checked", "");
    ASSERT_TRUE(project) << project.error();
    EXPECT_EQ(
        to_json(*project),
        Json::parse(
            R"({"id":"proj_1","name":" 한글 프로젝트 ","path":"relative/not-checked","description":""})"));
}

TEST_F(Stores, ConnectorKeepsItsServiceTypeAndIsConnected) {
    const auto connector = add_connector("Team chat", "slack");
    ASSERT_TRUE(connector) << connector.error();
    EXPECT_EQ(connector->service_type, "slack");
    // The caller passes no status; the add sets it.
    EXPECT_EQ(connector->status, "connected");
    EXPECT_EQ(
        Json::parse(file_text("connectors.json")),
        Json::parse(
            R"([{"id":"conn_1","name":"Team chat","service_type":"slack","status":"connected"}])"));
}

TEST_F(Stores, NewIdCountsStoredRecordsAndAppendsLast) {
    // Three stored records make the new one number 4. The record with id "x" counts like the
    // others although its id has no number.
    write("projects.json", R"([
        {"id":"proj_2","name":"b","path":"/b","description":""},
        {"id":"proj_3","name":"c","path":"/c","description":""},
        {"id":"x","name":"d","path":"/d","description":""}])");
    const auto added = add_project("e", "/e", "");
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->id, "proj_4");
    const auto projects = get_projects();
    ASSERT_TRUE(projects);
    ASSERT_EQ(projects->size(), 4u);
    EXPECT_EQ(projects->back().id, "proj_4");

    // Ids count records, so after a record was removed by hand an id can come back.
    write("projects.json", R"([{"id":"proj_2","name":"b","path":"/b","description":""},
                               {"id":"proj_3","name":"c","path":"/c","description":""}])");
    EXPECT_EQ(add_project("f", "/f", "")->id, "proj_3");
}

TEST_F(Stores, StoreFileThatIsADirectoryIsAnErrorForBothCommands) {
    fs::create_directories(ecosystem / "projects.json");
    const auto listed = get_projects();
    ASSERT_FALSE(listed);
    // The system's own error text is passed on. An add does not move a directory aside as it does
    // an unusable file, so it fails with the same message as the read.
    EXPECT_EQ(listed.error(), "Is a directory (os error 21)");
    const auto added = add_project("n", "/p", "");
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), "Is a directory (os error 21)");
    EXPECT_TRUE(fs::is_directory(ecosystem / "projects.json"));
}

// Function members hide the different record types, so stores that return different lists fit into
// one table.
struct StoreAdd {
    std::string file;
    std::string first_id;
    std::function<Result<std::string>()> add;   // answers the new record's id
    std::function<Result<std::size_t>()> count; // the read command's list size
};

// Reduces an add's result to the id and carries a failure's message over unchanged.
template <class Record> Result<std::string> id_of(const Result<Record>& added) {
    return added ? Result<std::string>(added->id) : Error{added.error()};
}

template <class Record> Result<std::size_t> size_of(const Result<std::vector<Record>>& listed) {
    return listed ? Result<std::size_t>(listed->size()) : Error{listed.error()};
}

// The functions run only when a test calls them, so they work under the HOME its fixture has set.
const StoreAdd k_adds[] = {
    {"projects.json", "proj_1", [] { return id_of(add_project("n", "/p", "d")); },
     [] { return size_of(get_projects()); }},
    {"skills.json", "skill_1", [] { return id_of(add_skill("n", "c")); },
     [] { return size_of(get_skills()); }},
    {"connectors.json", "conn_1", [] { return id_of(add_connector("n", "s")); },
     [] { return size_of(get_connectors()); }},
};

TEST_F(Stores, UnparsableFileIsReportedByTheReadAndKeptAsideByAnAdd) {
    const std::pair<std::string, std::string> contents[] = {
        // An empty or blank file may be one that another writer has just emptied.
        {"", at("EOF while parsing a value", 1, 0)},
        {" \n\n", at("EOF while parsing a value", 3, 0)},
        {"\xE3\x80\x80\t", at("expected value", 1, 1)}, // U+3000 IDEOGRAPHIC SPACE
        {"oops", at("expected value", 1, 1)},
        {"{}", at("invalid type: map, expected a sequence", 1, 0)},
        {"[] []", at("trailing characters", 1, 4)},
        {"[{\"id\":\"x\"}]", at("missing field `name`", 1, 11)},
    };
    for (const auto& store : k_adds) {
        for (const auto& [content, message] : contents) {
            SCOPED_TRACE(store.file + " holding " + content);
            write(store.file, content);

            // The read has to come before the add, which moves the file away. It reports the
            // problem and leaves the file in place.
            const auto listed = store.count();
            ASSERT_FALSE(listed);
            EXPECT_EQ(listed.error(), message);

            const auto added = store.add();
            ASSERT_TRUE(added) << added.error();
            // Nothing could be read from the old file, so numbering starts from the first id.
            EXPECT_EQ(*added, store.first_id);
            const auto kept = kept_files();
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(read_file_bytes(ecosystem / kept[0]).value_or("<missing>"), content);
            EXPECT_EQ(store.count().value_or(0), 1u);
            // Clears the kept file so that the next round again finds exactly one.
            fs::remove(ecosystem / kept[0]);
        }
    }
}

// Another program empties the store (holding no lock) and writes it again while an add runs.
TEST_F(Stores, AStoreEmptiedByAnotherWriterLosesNoRecord) {
    write("projects.json", "[]");
    // O_TRUNC empties the file at once. The descriptor stays tied to the file itself, not to its
    // name, so it follows the file through a rename.
    const int writer = ::open((ecosystem / "projects.json").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(writer, 0);
    // The add meets an empty file, which does not parse, so it moves that file aside and puts a
    // new one under the store's name.
    const auto added = add_project("mine", "/m", "");
    ASSERT_TRUE(added) << added.error();
    std::vector<Project> theirs;
    for (int i = 1; i <= 100; ++i)
        theirs.push_back({"proj_" + std::to_string(i), "p", "/p", ""});
    const std::string text = to_pretty_text(theirs);
    // These bytes go through the old descriptor and land in the file that was moved aside, not in
    // the new store.
    ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(writer);

    // The add's list holds its record alone, under an id no record of that list has; the other
    // writer's hundred records are whole in the kept file.
    const auto projects = get_projects();
    ASSERT_TRUE(projects) << projects.error();
    ASSERT_EQ(projects->size(), 1u);
    EXPECT_EQ((*projects)[0].id, "proj_1");
    EXPECT_EQ((*projects)[0].name, "mine");
    const auto kept = kept_files();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file_bytes(ecosystem / kept[0]).value_or("<missing>"), text);
}

TEST_F(Stores, BytesThatAreNotTextAreAReadFailureForReadsAndAdds) {
    for (const auto& store : k_adds) {
        SCOPED_TRACE(store.file);
        // Byte E9 announces a three-byte UTF-8 sequence, but a quote follows. This counts as a
        // failed read rather than unparsable text, so the add refuses as well, changes nothing and
        // keeps no copy.
        write(store.file, "[\"caf\xE9\"]");
        EXPECT_EQ(store.count().error(), "stream did not contain valid UTF-8");
        EXPECT_EQ(store.add().error(), "stream did not contain valid UTF-8");
        EXPECT_EQ(read_file_bytes(ecosystem / store.file).value_or("<missing>"), "[\"caf\xE9\"]");
        EXPECT_TRUE(kept_files().empty());
    }
}

TEST_F(Stores, KeptFileNameCarriesTheUtcTimeOfTheAdd) {
    write("skills.json", "oops");
    ASSERT_TRUE(add_skill("n", "c"));
    const auto kept = kept_files();
    ASSERT_EQ(kept.size(), 1u);
    // The add uses the current time, so only the shape of the name can be checked. The whole name
    // must match, which also rules out a counter at the end.
    EXPECT_TRUE(std::regex_match(kept[0], std::regex(R"(skills\.json\.unreadable-\d{8}T\d{6}Z)")))
        << kept[0];
}

TEST_F(Stores, ConcurrentAddsLoseNoRecord) {
    constexpr int k_adds_at_once = 200;
    std::vector<std::thread> threads;
    // An assertion that fails in a thread ends only that thread's function; the checks after the
    // joins would still notice the lost record.
    for (int i = 0; i < k_adds_at_once; ++i)
        threads.emplace_back([i] { ASSERT_TRUE(add_project("p" + std::to_string(i), "/p", "")); });
    for (auto& thread : threads)
        thread.join();

    const auto projects = get_projects();
    ASSERT_TRUE(projects) << projects.error();
    ASSERT_EQ(projects->size(), static_cast<std::size_t>(k_adds_at_once));
    std::set<std::string> names;
    for (int i = 0; i < k_adds_at_once; ++i) {
        // Ids must run from proj_1 to proj_200 in file order. That holds only if each add counts
        // and saves the list without another add in between; two adds that saw the same count
        // would repeat an id.
        EXPECT_EQ((*projects)[static_cast<std::size_t>(i)].id, "proj_" + std::to_string(i + 1));
        names.insert((*projects)[static_cast<std::size_t>(i)].name);
    }
    // Threads may finish in any order, so names are gathered in a set; 200 different names mean
    // that no record was overwritten.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(k_adds_at_once));
}

struct HomeCase {
    std::string name;
    std::optional<std::string> home;
    // GoogleTest calls this to show the parameter in its messages, in place of its default
    // printing.
    friend void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }
};

// Does not build on Stores, because that fixture would set a usable HOME and each case here needs
// its own value.
class HomeFallback : public testing::TestWithParam<HomeCase> {};

TEST_P(HomeFallback, StoresLieBelowTheWorkingDirectory) {
    // Declared before the working directory change, so it is destroyed after it.
    test::TempDir work;
    test::ScopedWorkingDir cwd(work.path());
    test::ScopedEnv home_env("HOME", GetParam().home);

    ASSERT_TRUE(add_connector("n", "s"));
    // The folder layout is the same as below a home folder; only the starting point changes.
    EXPECT_TRUE(fs::is_regular_file(work / ".ulvo" / "ecosystem" / "connectors.json"));
}

// An empty HOME and one whose bytes are not UTF-8 are treated like an unset one, although the last
// would be a possible path on Linux.
INSTANTIATE_TEST_SUITE_P(Cases, HomeFallback,
                         testing::Values(HomeCase{"unset", std::nullopt}, HomeCase{"empty", ""},
                                         HomeCase{"not_utf8", "/tmp/\xFF"}),
                         test::CaseName{});

} // namespace
} // namespace ulvo::workspace
