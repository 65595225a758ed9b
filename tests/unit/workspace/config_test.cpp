// The settings record: defaults versus zero values, reading rules, and the settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "common/files.hpp"
#include "support/fake_app.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "workspace/config.hpp"

namespace ulvo::workspace {
namespace {

namespace fs = std::filesystem;

// Compares through the JSON form, so a field that to_json leaves out would not be compared.
bool operator_eq(const UlvoConfig& a, const UlvoConfig& b) { return to_json(a) == to_json(b); }

// The settings folder lies two levels below the temporary directory and does not exist at the
// start, so tests can see who creates it. The members are declared in order of use: config_dir is
// built from dir, and app is given config_dir.
class SettingsFile : public testing::Test {
  protected:
    test::TempDir dir;
    fs::path config_dir = dir / "config" / "com.ulvo.vexil";
    test::FakeApp app{config_dir};

    // Creates the folder first, since a test may write before any load or save has made it. A
    // failed assertion leaves only this helper.
    void write(std::string_view text) {
        fs::create_directories(config_dir);
        ASSERT_TRUE(write_file_atomic(config_dir / "ulvo_config.json", text));
    }
    std::string file_text() {
        return read_text_file(config_dir / "ulvo_config.json").value_or("<missing>");
    }
};

TEST_F(SettingsFile, NoFileGivesDefaultsAndTheLoadMakesOnlyThePrivateFolder) {
    // Makes sure that the folder found later was made by load_config and not by the fixture.
    ASSERT_FALSE(fs::exists(dir / "config"));
    const UlvoConfig config = load_config(app);
    EXPECT_TRUE(operator_eq(config, UlvoConfig::defaults()));
    EXPECT_EQ(config.modelType, "ULVO-Brenvik");
    EXPECT_EQ(config.temperature, 0.7);
    EXPECT_EQ(config.terminalShell, "zsh");
    // The folder, with its parents, private to the user; the file only comes with a save.
    ASSERT_TRUE(fs::is_directory(config_dir));
    EXPECT_TRUE(fs::is_empty(config_dir));
    // Zeroed, so if stat fails the mode is 0 and the comparison below fails instead of reading
    // garbage.
    struct stat st {};
    ::stat(config_dir.c_str(), &st);
    // The mask drops the file type bits and leaves the permissions for user, group and others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(save_config(app, config));
    EXPECT_TRUE(fs::is_regular_file(config_dir / "ulvo_config.json"));
}

TEST_F(SettingsFile, DefaultEndpointIsLoopbackOllama) {
    EXPECT_EQ(UlvoConfig::defaults().ollamaEndpoint, "http://localhost:11434");
}

// Defaults apply only when there is no usable file. A file that parses but names no fields gives
// empty strings, false and 0.0, so temperature is 0.0 here and not 0.7. Blanks around the value
// are accepted.
TEST_F(SettingsFile, EmptyObjectOrArrayGiveZeroValuesNotDefaults) {
    for (const char* text : {"{}", "[]", " {}\r\n"}) {
        write(text);
        const UlvoConfig config = load_config(app);
        EXPECT_TRUE(operator_eq(config, UlvoConfig{})) << text;
        EXPECT_EQ(config.modelType, "");
        EXPECT_FALSE(config.enableMemory);
        EXPECT_EQ(config.temperature, 0.0);
    }
}

// A missing key does not take its default either. With temperature erased the result is 0.0, while
// the other fields, apiKey among them, come back as stored.
TEST_F(SettingsFile, MissingKeysTakeZeroValuesOthersAsStored) {
    UlvoConfig stored = UlvoConfig::defaults();
    stored.apiKey = "k-1";
    Json object = to_json(stored);
    object.erase("temperature");
    write(object.dump(2));
    UlvoConfig expected = stored;
    expected.temperature = 0.0;
    EXPECT_TRUE(operator_eq(load_config(app), expected));
}

TEST_F(SettingsFile, UnusableFilesFallBackToDefaults) {
    // One bad field spoils the whole file: a null, a number in quotes or a 1 for a boolean is not
    // converted. A repeated key, a trailing comma and text after the object are refused as well,
    // as are a bare string and an array whose first value has the wrong type.
    const char* texts[] = {R"({"theme":null})",
                           R"({"temperature":"0.5"})",
                           R"({"theme":"a","theme":"b"})",
                           R"({"theme":"light"} x)",
                           "",
                           "not json",
                           R"({"language":"ko",})",
                           R"("ko")",
                           R"([1])",
                           R"({"useLocalModel":1})"};
    for (const char* text : texts) {
        write(text);
        EXPECT_TRUE(operator_eq(load_config(app), UlvoConfig::defaults())) << text;
    }
    // The JSON structure is intact here; only the byte FF, which never occurs in UTF-8, makes the
    // file unusable.
    write("{\"theme\":\"light\xFF\"}");
    EXPECT_TRUE(operator_eq(load_config(app), UlvoConfig::defaults()))
        << "bytes that are not UTF-8";
}

TEST_F(SettingsFile, KeysMatchExactlyAndUnknownOnesAreSkipped) {
    // ApiKey differs in letter case and apiKey2 by one character, so neither may fill apiKey. The
    // nested value shows that an unknown key is skipped whatever it holds.
    write(R"({"ApiKey":"secret","apiKey2":{"deep":[[[]]]},"theme":"light"})");
    const UlvoConfig config = load_config(app);
    EXPECT_EQ(config.apiKey, "");
    // An empty apiKey would also result from a fall back to the defaults; the theme proves that
    // the file itself was loaded.
    EXPECT_EQ(config.theme, "light");
}

// The settings may also be stored as an array, with values matched to fields by position. The
// first 20 of the 23 values are kept here, so the last three fields take their zero values.
TEST_F(SettingsFile, ShortArrayFillsTheTrailingFields) {
    const Json object = to_json(UlvoConfig::defaults());
    Json values = Json::array();
    // Relies on the JSON object keeping the order in which to_json adds its keys; sorted keys
    // would put values under the wrong fields.
    for (const auto& [key, value] : object.items())
        values.push_back(value);
    values.erase(values.begin() + 20, values.end());
    write(values.dump());
    UlvoConfig expected = UlvoConfig::defaults();
    expected.autoApplyPatches = false;
    expected.piiScrubbingLevel = "";
    expected.terminalShell = "";
    EXPECT_TRUE(operator_eq(load_config(app), expected));
}

TEST(SettingsValue, ArgumentReaderMessages) {
    Json long_array = Json::array();
    for (int i = 0; i < 24; ++i)
        long_array.push_back(i < 4 ? Json("") : Json(nullptr));
    // The message names what was found and what was expected. A string is shown in double quotes
    // and a number in backticks, and the expected type is the struct for a bad root or the field's
    // type for a bad member.
    const std::pair<Json, std::string> cases[] = {
        {Json("x"), "invalid type: string \"x\", expected struct UlvoConfig"},
        {Json(nullptr), "invalid type: null, expected struct UlvoConfig"},
        {Json(3), "invalid type: integer `3`, expected struct UlvoConfig"},
        {Json::parse(R"({"theme":null})"), "invalid type: null, expected a string"},
        {Json::parse(R"({"enableMemory":"true"})"),
         "invalid type: string \"true\", expected a boolean"},
        {Json::parse(R"({"temperature":"1"})"), "invalid type: string \"1\", expected f64"},
    };
    for (const auto& [value, message] : cases) {
        const auto config = read_value<UlvoConfig>(value);
        ASSERT_FALSE(config) << value.dump();
        EXPECT_EQ(config.error(), message);
    }
    const Json object = to_json(UlvoConfig::defaults());
    // All 23 values plus one extra make 24, the length the message reports.
    Json full = Json::array();
    for (const auto& [key, value] : object.items())
        full.push_back(value);
    full.push_back("extra");
    EXPECT_EQ(read_value<UlvoConfig>(full).error(),
              "invalid length 24, expected fewer elements in array");
    // Too few values are filled up with zeros, even when there are none, while too many are an
    // error.
    EXPECT_EQ(read_value<UlvoConfig>(Json::array())->temperature, 0.0);
}

TEST_F(SettingsFile, SavedFileLayoutModeAndWholeNumberTemperature) {
    UlvoConfig config = UlvoConfig::defaults();
    // A whole number must still be written as 1.0, so that the field stays a floating-point value
    // in the file.
    config.temperature = 1;
    config.userName = "김민지";
    ASSERT_TRUE(save_config(app, config));
    const std::string text = file_text();
    // The 18 characters cover the brace, the line break and the complete first field, which fixes
    // both the indentation and the leading key.
    EXPECT_EQ(text.substr(0, 18), "{\n  \"apiKey\": \"\",\n");
    // The file ends at the brace, with no line break after it.
    EXPECT_EQ(text.back(), '}');
    EXPECT_NE(text.find("\n  \"temperature\": 1.0,\n"), std::string::npos);
    EXPECT_NE(text.find("\"userName\": \"김민지\""), std::string::npos);
    // One line break follows the opening brace and one follows each of the 23 fields, which makes
    // 24.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);
    std::vector<std::string> keys;
    // Kept in a variable because items() only refers to the object; a temporary would be gone
    // before the loop runs.
    const Json parsed = Json::parse(text);
    for (const auto& [key, value] : parsed.items())
        keys.push_back(key);
    // The order matters beyond looks: a settings file in array form is read by position, so moving
    // a field would shift the values that follow it.
    const std::vector<std::string> expected_keys{"apiKey",
                                                 "openaiKey",
                                                 "anthropicKey",
                                                 "moonshotKey",
                                                 "modelType",
                                                 "useLocalModel",
                                                 "ollamaEndpoint",
                                                 "securityLevel",
                                                 "userName",
                                                 "userEmail",
                                                 "phoneNumber",
                                                 "avatarUrl",
                                                 "enableTokenOptimization",
                                                 "enableMemory",
                                                 "enableNotifications",
                                                 "theme",
                                                 "language",
                                                 "encryptionEnabled",
                                                 "enableOmniControl",
                                                 "temperature",
                                                 "autoApplyPatches",
                                                 "piiScrubbingLevel",
                                                 "terminalShell"};
    EXPECT_EQ(keys, expected_keys);
    struct stat st {};
    ::stat((config_dir / "ulvo_config.json").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds API keys";
    EXPECT_EQ(load_config(app).temperature, 1.0);
    // After the round trip the value is still a floating-point number; an integer would print as
    // 1.
    EXPECT_EQ(to_json(load_config(app))["temperature"].dump(), "1.0");
}

// Loading drops keys it does not know and saving writes only the known ones, so a load followed by
// a save removes them for good. The known theme survives.
TEST_F(SettingsFile, UnknownKeysDisappearOnTheNextSave) {
    write(R"({"theme":"light","legacyKey":true})");
    ASSERT_TRUE(save_config(app, load_config(app)));
    EXPECT_EQ(file_text().find("legacyKey"), std::string::npos);
    EXPECT_EQ(load_config(app).theme, "light");
}

TEST_F(SettingsFile, SaveFailureIsTheFileSystemsText) {
    // A directory in place of the file makes the save fail, whatever user runs the test.
    fs::create_directories(config_dir / "ulvo_config.json");
    const auto saved = save_config(app, UlvoConfig::defaults());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Is a directory (os error 21)");
}

TEST_F(SettingsFile, AFileThatDoesNotLoadIsKeptBesideBeforeASave) {
    const std::string cases[] = {
        R"({"apiKey":"sk-user-key","theme":nul})", // one wrong byte
        "{\"apiKey\":\"sk-user-key\xFF\"}",        // not UTF-8
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken);
        // Starts each case with an empty folder, so the file kept in the previous case is not
        // counted again.
        fs::remove_all(config_dir);
        write(broken);
        // The load only falls back to defaults; the broken file has to survive until a save would
        // overwrite it.
        EXPECT_TRUE(operator_eq(load_config(app), UlvoConfig::defaults()));
        ASSERT_TRUE(save_config(app, UlvoConfig::defaults()));
        EXPECT_EQ(load_config(app).modelType, "ULVO-Brenvik");
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(config_dir))
            if (entry.path().filename().string().starts_with("ulvo_config.json.unreadable-"))
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        // Compared byte for byte, so the user can still recover the key from the broken file.
        EXPECT_EQ(read_file_bytes(kept[0]).value_or("<missing>"), broken);
    }
    // A readable file is simply replaced, with nothing kept.
    ASSERT_TRUE(save_config(app, UlvoConfig{}));
    // Counted after the second save, which found a readable file. A third settings file kept aside
    // would make the count 4.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(config_dir))
        ++entries;
    EXPECT_EQ(entries, 3u) << "the settings, their lock file and the one kept file";
}

TEST_F(SettingsFile, AnExistingDirectoryOpenToOthersIsMadePrivateByALoadOrASave) {
    // Both uses are wrapped as void functions, which ASSERT_TRUE needs inside a lambda.
    const std::pair<const char*, std::function<void()>> uses[] = {
        {"load", [&] { load_config(app); }},
        {"save", [&] { ASSERT_TRUE(save_config(app, UlvoConfig{})); }},
    };
    for (const auto& [name, use] : uses) {
        // The mode is set explicitly, because that of a new folder depends on the umask, and the
        // first round leaves the folder at 0700.
        fs::create_directories(config_dir);
        ::chmod(config_dir.c_str(), 0755);
        use();
        struct stat st {};
        ::stat(config_dir.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << name;
    }
}

// Without a settings folder of its own the app uses the current directory. That directory may hold
// anything, so its permissions stay at 0755 and are not narrowed to 0700.
TEST(SettingsDirectory, FallsBackToTheWorkingDirectoryAndLeavesItAsItIs) {
    test::TempDir work;
    ::chmod(work.path().c_str(), 0755);
    // Declared after work, so it is destroyed before the directory is removed.
    test::ScopedWorkingDir cwd(work.path());
    test::FakeApp no_dir{std::nullopt};
    EXPECT_EQ(get_config_dir(no_dir), fs::path("."));
    load_config(no_dir);
    struct stat st {};
    ::stat(work.path().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// Two saves run at once with keys of 100000 characters, large enough for overlapping writes to
// show. Either save may come last, but its content must be complete.
TEST_F(SettingsFile, ConcurrentSavesLeaveOneWholeFile) {
    UlvoConfig a = UlvoConfig::defaults();
    a.apiKey = std::string(100000, 'a');
    UlvoConfig b = UlvoConfig::defaults();
    b.apiKey = std::string(100000, 'b');
    std::thread t1([&] { ASSERT_TRUE(save_config(app, a)); });
    std::thread t2([&] { ASSERT_TRUE(save_config(app, b)); });
    t1.join();
    t2.join();
    const UlvoConfig loaded = load_config(app);
    // A mixture would match neither side, and a broken file would load as defaults, whose apiKey
    // is empty.
    EXPECT_TRUE(operator_eq(loaded, a) || operator_eq(loaded, b));
}

} // namespace
} // namespace ulvo::workspace
