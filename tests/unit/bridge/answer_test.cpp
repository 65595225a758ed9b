// Answers and their envelopes: the text the caller receives is the same, byte for byte, whether
// an answer was a value or written straight from records, and large stores answer exactly what
// a value tree of their records would.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "bridge/answer.hpp"
#include "bridge/dispatch.hpp"
#include "support/fake_app.hpp"
#include "support/temp_dir.hpp"
#include "workspace/records.hpp"

namespace ulvo::bridge {
namespace {

// An answer whose writer hands back a text given whole.
Answer given_text(std::string text) {
    class GivenText final : public AnswerWriter {
      public:
        explicit GivenText(std::string text) : m_text(std::move(text)) {}
        std::size_t size_hint() const override { return m_text.size(); }
        // Appended without quoting or escaping, so the text must already be compact JSON: "[]"
        // comes out as {"ok":[]}, not as a quoted string.
        void append_compact_text(std::string& out) const override { out += m_text; }

      private:
        std::string m_text;
    };
    return Answer::from_writer(std::make_shared<GivenText>(std::move(text)));
}

TEST(Envelope, ValuesTextsErrorsAndIds) {
    const Json id = 7;
    const Json text_id = "요청-1";
    // `id` is a pointer so that null can mean a request without an id, whose envelope then has no
    // "id" member.
    struct Case {
        Result<Answer> outcome;
        const Json* id;
        std::string expected;
    };
    const Case cases[] = {
        {Answer(Json{{"a", 1}}), nullptr, R"({"ok":{"a":1}})"},
        {Answer(nullptr), nullptr, R"({"ok":null})"},
        {Answer("한글\n\""), &id, R"({"id":7,"ok":"한글\n\""})"},
        {given_text(R"([{"id":"p"}])"), nullptr, R"({"ok":[{"id":"p"}]})"},
        {given_text("[]"), &text_id, R"({"id":"요청-1","ok":[]})"},
        {Error{"읽기 실패: \"x\"\n"}, nullptr, R"({"err":"읽기 실패: \"x\"\n"})"},
        {Error{"command x not found"}, &id, R"({"id":7,"err":"command x not found"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(envelope_text(c.outcome, c.id), c.expected);
        // The same bytes as the envelope built as a value and printed.
        Json envelope = Json::object();
        // The id goes in before the outcome because members print in the order they were added:
        // the expected text is {"id":7,"err":...}, which is not alphabetical.
        if (c.id != nullptr) envelope["id"] = *c.id;
        if (c.outcome)
            envelope["ok"] = c.outcome->value();
        else
            envelope["err"] = c.outcome.error();
        EXPECT_EQ(envelope_text(c.outcome, c.id), to_compact_text(envelope));
    }
}

// Runs whole commands against store files on disk. HOME and the application's config folder both
// lie inside one temporary directory: the chat history is read from config, the projects from
// .ulvo/ecosystem under HOME.
class LargeStores : public testing::Test {
  protected:
    test::TempDir dir;
    // Declared after `dir`, whose path it needs while being built; members are initialised in the
    // order they are declared.
    std::shared_ptr<test::FakeApp> app = std::make_shared<test::FakeApp>(dir / "config");
    void SetUp() override {
        ::setenv("HOME", dir.path().c_str(), 1);
        std::filesystem::create_directories(dir / "config");
        std::filesystem::create_directories(dir / ".ulvo" / "ecosystem");
    }

    static void write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Sends the command through the real dispatcher and blocks until its reply fulfils the
    // promise, so it works whether the answer comes at once or from another thread. Waiting here
    // also keeps `answered` alive for the callback that refers to it.
    std::string answer_text(const char* command) {
        std::promise<std::string> answered;
        dispatch_command(
            {command, Json::object(), app, std::make_shared<test::RecordingWindow>(),
             Reply([&](Result<Answer> outcome) { answered.set_value(envelope_text(outcome)); })});
        return answered.get_future().get();
    }

    // What the answer was before records were written directly: their value tree, copied into
    // the envelope, printed.
    template <class Record> static std::string through_value_tree(const std::string& file_text) {
        auto records = workspace::read_list<Record>(file_text);
        // A text no envelope starts with, so an unreadable store shows up as a failed comparison.
        if (!records) return "unreadable: " + records.error();
        Json envelope = Json::object();
        envelope["ok"] = workspace::to_json(*records);
        return to_compact_text(envelope);
    }
};

TEST_F(LargeStores, AnswersAreTheBytesOfTheValueTree) {
    // Strings that strain the JSON escaping: quotes, backslashes, control characters, text beyond
    // ASCII, an empty one, and a literal backslash followed by u0041 that must not turn into "A".
    // The explicit length 11 carries the third past its inner NUL and takes in the literal's
    // closing NUL as well.
    const std::string odd[] = {"프로젝트 \"회의\" 요약",
                               "back\\slash/슬래시",
                               std::string("nul\0ctl\x01\x1f\x7f", 11),
                               "줄\n바꿈\t탭\r",
                               "😀 \u2028 é",
                               "",
                               "\\u0041"};
    std::vector<workspace::ChatHistoryItem> chats;
    std::vector<workspace::Project> projects;
    for (int i = 0; i < 20000; ++i) {
        // The two indexes run through all 49 pairs of odd strings every 49 records, while the
        // optional fields drop out on multiples of 3 and 5. For i = 15, `a` is odd[1], `b` is
        // odd[2], and both input and response are absent.
        const std::string& a = odd[i % 7];
        const std::string& b = odd[(i / 7) % 7];
        std::optional<std::string> input = i % 3 == 0 ? std::nullopt : std::optional(a + b);
        std::optional<std::string> response =
            i % 5 == 0 ? std::nullopt : std::optional(b + std::to_string(i));
        chats.push_back({"chat_" + std::to_string(i), a, b, input, response});
        projects.push_back({"proj_" + std::to_string(i), b, "/경로/" + a, a + b});
    }
    const std::string history = workspace::to_pretty_text(chats);
    const std::string store = workspace::to_pretty_text(projects);
    write(dir / "config" / "ulvo_history.json", history);
    write(dir / ".ulvo" / "ecosystem" / "projects.json", store);

    const std::string chat_answer = answer_text("get_chat_history");
    // Checked first, so that an error answer stops the test with a short excerpt.
    ASSERT_EQ(chat_answer.rfind("{\"ok\":[", 0), 0u) << chat_answer.substr(0, 200);
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both texts, 20000 records
    // each, on a mismatch.
    EXPECT_TRUE(chat_answer == through_value_tree<workspace::ChatHistoryItem>(history));
    const std::string project_answer = answer_text("get_projects");
    ASSERT_EQ(project_answer.rfind("{\"ok\":[", 0), 0u) << project_answer.substr(0, 200);
    EXPECT_TRUE(project_answer == through_value_tree<workspace::Project>(store));
}

TEST_F(LargeStores, AStoreThatDoesNotParseStillAnswersTheReadersText) {
    // Column 8 in the expected error is the digit 1, the eighth character of this text.
    write(dir / ".ulvo" / "ecosystem" / "projects.json", "[{\"id\":1}]");
    EXPECT_EQ(answer_text("get_projects"),
              R"({"err":"invalid type: integer `1`, expected a string at line 1 column 8"})");
}

} // namespace
} // namespace ulvo::bridge
