// The chat history file: order, updates in place, and files that must not be overwritten.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/files.hpp"
#include "support/fake_app.hpp"
#include "support/temp_dir.hpp"
#include "workspace/history.hpp"

namespace ulvo::workspace {
namespace {

namespace fs = std::filesystem;

// The settings folder does not exist until a test or the code makes it. The file path is spelled
// out here, so tests can plant and inspect the file without going through the history functions.
class ChatHistory : public testing::Test {
  protected:
    test::TempDir dir;
    fs::path config_dir = dir / "config" / "com.ulvo.vexil";
    fs::path file = config_dir / "ulvo_history.json";
    test::FakeApp app{config_dir};

    void write(std::string_view bytes) {
        fs::create_directories(config_dir);
        ASSERT_TRUE(write_file_atomic(file, bytes));
    }
    std::string file_text() { return read_file_bytes(file).value_or("<missing>"); }
    // Goes through get_chat_history, so the order is the one a caller sees. The result is held in
    // a variable to outlive the loop over its items.
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        const auto history = get_chat_history(app);
        for (const auto& item : history.value())
            out.push_back(item.id);
        return out;
    }
};

TEST_F(ChatHistory, NoFileIsEmptyAndTheFirstSaveWritesOnlyTheEntry) {
    const auto history = get_chat_history(app);
    ASSERT_TRUE(history) << history.error();
    EXPECT_TRUE(history->empty());
    // The read makes the settings folder, not the file.
    ASSERT_TRUE(fs::is_directory(config_dir));
    EXPECT_TRUE(fs::is_empty(config_dir));

    // No response is given, and the text below has no such key; an absent field is left out rather
    // than written as null.
    ASSERT_TRUE(save_chat(app, {"c1", "첫 대화", "2025-01-01", "안녕", std::nullopt}));
    EXPECT_EQ(file_text(), "[\n"
                           "  {\n"
                           "    \"id\": \"c1\",\n"
                           "    \"title\": \"첫 대화\",\n"
                           "    \"date\": \"2025-01-01\",\n"
                           "    \"input\": \"안녕\"\n"
                           "  }\n"
                           "]");
}

TEST_F(ChatHistory, TheFileIsPrivateToTheUser) {
    ASSERT_TRUE(save_chat(app, {"c1", "t", "d", "내 질문", {}}));
    // Zeroed, so a failed stat gives mode 0 and the check fails.
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ChatHistory, NewEntriesGoFirst) {
    // Saved as A, B, C and read back as C, B, A: an unknown id is inserted at the front.
    for (const char* id : {"A", "B", "C"})
        ASSERT_TRUE(save_chat(app, {id, "t", "d", {}, {}}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(ChatHistory, SavingAStoredIdUpdatesTheFirstMatchInPlace) {
    // The id k is stored twice, and its first entry has a response that the update lacks.
    write(R"([{"id":"x","title":"x"  ,"date":"1"},
              {"id":"k","title":"old","date":"1","input":"q","response":"r"},
              {"id":"k","title":"dup","date":"1","response":"r2"}])");
    ASSERT_TRUE(save_chat(app, {"k", "new", "2", "q2", std::nullopt}));

    const Json stored = Json::parse(file_text());
    // The entry is replaced as a whole, not merged: the old response "r" is gone because the new
    // record has none.
    EXPECT_EQ(stored[1], Json::parse(R"({"id":"k","title":"new","date":"2","input":"q2"})"));
    EXPECT_EQ(stored[2], Json::parse(R"({"id":"k","title":"dup","date":"1","response":"r2"})"));
    // An update keeps the entry's position; only new ids move to the front.
    EXPECT_EQ(ids(), (std::vector<std::string>{"x", "k", "k"}));
}

// Reading an empty file is an error, though saving over one is allowed.
TEST_F(ChatHistory, EmptyFileIsAParseError) {
    write("");
    EXPECT_EQ(get_chat_history(app).error(), "EOF while parsing a value at line 1 column 0");
}

// Content that is not UTF-8, or a directory in place of the file, reads as an empty history. An
// empty answer therefore does not prove that there is nothing on disk, and a save has to make its
// own check.
TEST_F(ChatHistory, UnreadableFileIsAnEmptyHistory) {
    write("[\"\xFF\"]");
    EXPECT_TRUE(get_chat_history(app)->empty());
    fs::remove(file);
    fs::create_directories(file);
    EXPECT_TRUE(get_chat_history(app)->empty());
}

TEST_F(ChatHistory, SaveNeverReplacesAFileItCannotLoad) {
    // The first case breaks at column 11, the closing brace of the entry, where the reader knows
    // that no title will follow. The other two are valid JSON of the wrong shape and text that
    // cannot be decoded.
    const std::pair<std::string, std::string> cases[] = {
        {"[{\"id\":\"a\"}]", "missing field `title` at line 1 column 11"},
        {"{}", "invalid type: map, expected a sequence at line 1 column 0"},
        {"[\"caf\xE9\"]", "stream did not contain valid UTF-8"},
    };
    for (const auto& [content, message] : cases) {
        SCOPED_TRACE(content);
        write(content);
        const auto saved = save_chat(app, {"n", "t", "d", {}, {}});
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), message);
        // The old bytes must survive the refused save, since they may be the only copy of the
        // user's chats.
        EXPECT_EQ(file_text(), content);
    }

    fs::remove(file);
    fs::create_directories(file);
    EXPECT_EQ(save_chat(app, {"n", "t", "d", {}, {}}).error(), "Is a directory (os error 21)");
}

// A file with nothing but blanks holds no chats to lose, so a save treats it as an empty history
// instead of refusing.
TEST_F(ChatHistory, SaveOverABlankFileStartsAnEmptyHistory) {
    for (const char* blank : {"", " \n\t"}) {
        write(blank);
        ASSERT_TRUE(save_chat(app, {"n", "t", "d", {}, {}}));
        EXPECT_EQ(ids(), std::vector<std::string>{"n"});
    }
}

TEST_F(ChatHistory, DeleteAnswersSuccessAndKeepsTheEntry) {
    ASSERT_TRUE(save_chat(app, {"keep", "t", "d", {}, {}}));
    EXPECT_TRUE(delete_chat_record(app, "keep"));
    EXPECT_EQ(ids(), std::vector<std::string>{"keep"});
}

} // namespace
} // namespace ulvo::workspace
