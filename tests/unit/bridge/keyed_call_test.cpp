// The one keyed-argument runner that command rows and the page's shell operations share, on a
// small table of its own: context from the call, keys in order, the first failure answering,
// handlers that answer later, and the fault guard's text.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/keyed_call.hpp"
#include "support/case_name.hpp"

namespace ulvo::bridge {
namespace {

// What a call carries as context here: a log the handlers write to, so a test sees whether a
// handler ran and with what.
struct Log {
    std::vector<std::string> lines;
};

// The shape the runner needs from a call: the arguments, the reply, and a pair of templates saying
// which handler parameters the call itself provides.
struct ToyCall {
    Json args;
    // A reference, since run() reads the log after the call is gone.
    Log& log;
    Reply reply;

    // Strips const and reference, so a `Log&` parameter matches while strings and numbers have to
    // come from keys. Reply is not matched here, yet `later` takes one with a single key: the
    // runner hands it over itself.
    template <class Param>
    static constexpr bool supplies = std::is_same_v<std::remove_cvref_t<Param>, Log>;
    template <class Param> Log& supply() { return log; }
};

enum class Where { here };

using ToyRow = KeyedRow<ToyCall, Where, 3>;

// The handler is a template argument, which lets a row be a constant. Keys pair with the keyed
// parameters from left to right, at most three as ToyRow is declared.
template <auto Handler, class... Keys> constexpr ToyRow toy(std::string_view name, Keys... keys) {
    return keyed_row<ToyRow, ToyCall, Handler>(name, Where::here, keys...);
}

// The context in the middle: keys are counted over keyed parameters only.
std::string join(std::string a, Log& log, std::int32_t b, std::optional<bool> c) {
    log.lines.push_back("join");
    // Three outcomes for `c`: "yes", "no", or "none" when the key is absent.
    return a + ":" + std::to_string(b) + ":" + (c ? (*c ? "yes" : "no") : "none");
}
void note(Log& log, std::string text) { log.lines.push_back(text); }
// Logs before failing, so a test can tell an error of the handler from one of decoding.
Result<void> refuse(Log& log, std::string why) {
    log.lines.push_back("refuse");
    return Error{why};
}
// Keeps the reply to answer later, as a dialog does.
std::unique_ptr<Reply> g_kept;
void later(Log& log, std::string what, Reply reply) {
    log.lines.push_back("later " + what);
    g_kept = std::make_unique<Reply>(std::move(reply));
}
// Throws either an int, which carries no text, or a runtime_error whose text ends up in the
// answer. It takes no Log, so its cases expect an empty log although it does run.
Result<std::string> explode(std::string what) {
    if (what == "odd") throw 7;
    throw std::runtime_error(what);
}

constexpr ToyRow k_join = toy<join>("join", "a", "b", "c");
constexpr ToyRow k_note = toy<note>("note", "text");
constexpr ToyRow k_refuse = toy<refuse>("refuse", "why");
constexpr ToyRow k_later = toy<later>("later", "what");
constexpr ToyRow k_explode = toy<explode>("explode", "what");

struct Outcome {
    std::string answer;
    std::vector<std::string> log;
};

// The answer stays "none" if nothing replies. The inner block destroys the call before the result
// is read, so an answer given only on destruction is caught too.
Outcome run(const ToyRow& row, Json args) {
    Log log;
    std::string answer = "none";
    {
        ToyCall call{std::move(args), log, Reply([&answer](Result<Answer> outcome) {
                         answer =
                             outcome ? "ok:" + outcome->value().dump() : "err:" + outcome.error();
                     })};
        // The first argument opens the fault text, as in "toy explode failed: boom".
        run_guarded("toy", row, call);
    }
    return Outcome{answer, log.lines};
}

struct Case {
    const char* name;
    const ToyRow* row;
    Json args;
    std::string answer;
    std::vector<std::string> log; // empty: the handler never ran
};

class KeyedCall : public testing::TestWithParam<Case> {};

TEST_P(KeyedCall, DecodesInKeyOrderAndAnswersOnce) {
    const Case& c = GetParam();
    const Outcome outcome = run(*c.row, c.args);
    EXPECT_EQ(outcome.answer, c.answer);
    EXPECT_EQ(outcome.log, c.log);
}

// In FirstFailingKeyAnswers all three keys are bad and only `a` is reported. LaterKeyFails uses
// 2147483648, one above the largest 32-bit signed value. An optional key may be absent, but a
// value of the wrong kind is still an error.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyedCall,
    testing::Values(
        Case{"AllKeys",
             &k_join,
             Json{{"a", "x"}, {"b", 3}, {"c", true}},
             R"(ok:"x:3:yes")",
             {"join"}},
        Case{"OptionalAbsent", &k_join, Json{{"a", "x"}, {"b", -1}}, R"(ok:"x:-1:none")", {"join"}},
        Case{"FirstFailingKeyAnswers",
             &k_join,
             Json{{"b", "3"}, {"c", 1}},
             "err:invalid args `a` for command `join`: command join missing required key a",
             {}},
        Case{"LaterKeyFails",
             &k_join,
             Json{{"a", "x"}, {"b", 2147483648LL}},
             "err:invalid args `b` for command `join`: invalid value: integer `2147483648`, "
             "expected i32",
             {}},
        Case{"OptionalOfTheWrongKind",
             &k_join,
             Json{{"a", "x"}, {"b", 1}, {"c", 1}},
             "err:invalid args `c` for command `join`: invalid type: integer `1`, expected a "
             "boolean",
             {}},
        Case{"ArgumentsNotAnObject",
             &k_note,
             Json::array({"text"}),
             "err:invalid args `text` for command `note`: command note missing required key text",
             {}},
        Case{"VoidIsNull", &k_note, Json{{"text", "hi"}}, "ok:null", {"hi"}},
        Case{"ErrorTextUnchanged", &k_refuse, Json{{"why", "아니요"}}, "err:아니요", {"refuse"}},
        Case{"FaultBecomesTheAnswer",
             &k_explode,
             Json{{"what", "boom"}},
             "err:toy explode failed: boom",
             {}},
        Case{
            "FaultOfNoKnownType", &k_explode, Json{{"what", "odd"}}, "err:toy explode failed", {}}),
    test::CaseName{});

TEST(KeyedCallReply, AHandlerTakingTheReplyAnswersWhenItChooses) {
    Log log;
    std::vector<std::string> answers;
    {
        ToyCall call{Json{{"what", "pick"}}, log, Reply([&answers](Result<Answer> outcome) {
                         answers.push_back(outcome ? outcome->value().dump() : outcome.error());
                     })};
        run_guarded("toy", k_later, call);
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{"later pick"});
    // The call is destroyed by now. Had the reply stayed in it, dropping it would have produced an
    // answer here.
    EXPECT_TRUE(answers.empty()) << "answered before the handler chose to";
    ASSERT_NE(g_kept, nullptr);
    g_kept->resolve(Json("chosen"));
    // Destroying a resolved reply must add nothing. It also has to go before `answers` does,
    // because its callback refers to that vector.
    g_kept.reset();
    EXPECT_EQ(answers, std::vector<std::string>{R"("chosen")"});
}

} // namespace
} // namespace ulvo::bridge
