// Argument decoding: every argument type, its error texts, and the first-failure rule.
#include <gtest/gtest.h>

#include "bridge/codec.hpp"
#include "support/case_name.hpp"

namespace ulvo::bridge {
namespace {

// Turns one decoding attempt into a single text, either the exact error or "ok " followed by the
// decoded value printed back as JSON. Each table row holds a pointer to an instantiation of this
// function together with the argument text, the key and the expected result, and one parameterised
// test compares them. The command name is fixed to llm_train here, so the tests that need another
// command call decode_argument themselves. The last test leaves decoding aside and checks how
// answer_with treats an outcome its caller keeps.
template <class T> std::string decode_as(const char* args_text, const char* key) {
    const Json args = Json::parse(args_text);
    auto decoded = decode_argument<T>(args, "llm_train", key);
    if (!decoded) return decoded.error();
    if constexpr (std::is_same_v<T, workspace::UlvoConfig>)
        return "ok " + workspace::to_json(*decoded).dump();
    else
        return "ok " + to_answer(*decoded).dump();
}

// Adds the prefix shared by the decoding errors, so rows spell out just the detail. The command
// name has to match the one decode_as passes.
std::string bad(const char* key, const std::string& detail) {
    return "invalid args `" + std::string(key) + "` for command `llm_train`: " + detail;
}

// The target type is hidden behind a plain function pointer, which lets rows for different types
// share one parameter type and one test body.
struct Case {
    const char* name;
    std::string (*decode)(const char*, const char*);
    const char* args;
    const char* key;
    std::string expected;
    // GoogleTest calls this to describe the parameter, so a failure shows the row's name instead
    // of its raw bytes.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class Decode : public testing::TestWithParam<Case> {};

TEST_P(Decode, ValueOrExactError) {
    EXPECT_EQ(GetParam().decode(GetParam().args, GetParam().key), GetParam().expected);
}

// Short names for the decoder of each type, so that a table row reads as type, arguments, key and
// expected text.
constexpr auto i32 = &decode_as<std::int32_t>;
constexpr auto opt_i32 = &decode_as<std::optional<std::int32_t>>;
constexpr auto text = &decode_as<std::string>;
constexpr auto boolean = &decode_as<bool>;
constexpr auto texts = &decode_as<std::vector<std::string>>;
constexpr auto json_list = &decode_as<std::vector<Json>>;
constexpr auto value = &decode_as<Json>;
constexpr auto chat_item = &decode_as<workspace::ChatHistoryItem>;
constexpr auto config = &decode_as<workspace::UlvoConfig>;

// Shared by three rows: another key in the object, arguments that are an array, and arguments that
// are null. The decoder reports the key as missing in each case.
const std::string missing_epochs = bad("epochs", "command llm_train missing required key epochs");

// Both ends of the 32-bit range decode, and one step beyond either end is an "invalid value". A
// number written as floating point is an "invalid type" even when it is whole: 1e2 is refused and
// quoted as 100.0. Strings, booleans and null are not converted.
INSTANTIATE_TEST_SUITE_P(
    I32, Decode,
    testing::Values(Case{"max", i32, R"({"epochs":2147483647})", "epochs", "ok 2147483647"},
                    Case{"min", i32, R"({"epochs":-2147483648})", "epochs", "ok -2147483648"},
                    Case{"above", i32, R"({"epochs":2147483648})", "epochs",
                         bad("epochs", "invalid value: integer `2147483648`, expected i32")},
                    Case{"below", i32, R"({"epochs":-2147483649})", "epochs",
                         bad("epochs", "invalid value: integer `-2147483649`, expected i32")},
                    Case{"fraction", i32, R"({"epochs":2.5})", "epochs",
                         bad("epochs", "invalid type: floating point `2.5`, expected i32")},
                    Case{"exponent", i32, R"({"epochs":1e2})", "epochs",
                         bad("epochs", "invalid type: floating point `100.0`, expected i32")},
                    Case{"string", i32, R"({"epochs":"5"})", "epochs",
                         bad("epochs", "invalid type: string \"5\", expected i32")},
                    Case{"null", i32, R"({"epochs":null})", "epochs",
                         bad("epochs", "invalid type: null, expected i32")},
                    Case{"bool", i32, R"({"epochs":true})", "epochs",
                         bad("epochs", "invalid type: boolean `true`, expected i32")},
                    Case{"missing", i32, R"({"epoch":5})", "epochs", missing_epochs},
                    Case{"args_not_object", i32, R"([5])", "epochs", missing_epochs},
                    Case{"args_null", i32, "null", "epochs", missing_epochs}),
    test::CaseName{});

// An absent key, a null and arguments that are not an object all decode to an empty optional,
// printed as null. A value that is present must still be a number: "10" in quotes fails, and the
// error names i32 with no mention of it being optional.
INSTANTIATE_TEST_SUITE_P(
    OptionalI32, Decode,
    testing::Values(Case{"absent", opt_i32, R"({})", "limit", "ok null"},
                    Case{"null", opt_i32, R"({"limit":null})", "limit", "ok null"},
                    Case{"args_not_object", opt_i32, R"("x")", "limit", "ok null"},
                    Case{"given", opt_i32, R"({"limit":-5})", "limit", "ok -5"},
                    Case{"string", opt_i32, R"({"limit":"10"})", "limit",
                         bad("limit", "invalid type: string \"10\", expected i32")}),
    test::CaseName{});

// Text is kept untouched, including surrounding spaces and a final newline. A list stops at its
// first bad element: ["a",3,{}] reports the 3 and says nothing of the map after it. Lists of plain
// JSON values accept mixed elements, null included. For a single JSON value, null is a valid
// argument, while a missing key is still an error.
INSTANTIATE_TEST_SUITE_P(
    Texts, Decode,
    testing::Values(
        Case{"empty_text", text, R"({"path":""})", "path", R"(ok "")"},
        Case{"kept_as_is", text, R"({"path":"  경로 \n"})", "path", "ok \"  경로 \\n\""},
        Case{"number", text, R"({"path":7})", "path",
             bad("path", "invalid type: integer `7`, expected a string")},
        Case{"null", text, R"({"path":null})", "path",
             bad("path", "invalid type: null, expected a string")},
        Case{"array", text, R"({"path":[]})", "path",
             bad("path", "invalid type: sequence, expected a string")},
        Case{"object", text, R"({"path":{}})", "path",
             bad("path", "invalid type: map, expected a string")},
        Case{"quoted_found_string", boolean, R"({"autoApprove":"a\"b\\"})", "autoApprove",
             bad("autoApprove", R"(invalid type: string "a\"b\\", expected a boolean)")},
        Case{"bool_true", boolean, R"({"autoApprove":true})", "autoApprove", "ok true"},
        Case{"bool_from_number", boolean, R"({"autoApprove":1})", "autoApprove",
             bad("autoApprove", "invalid type: integer `1`, expected a boolean")},
        Case{"bool_null", boolean, R"({"autoApprove":null})", "autoApprove",
             bad("autoApprove", "invalid type: null, expected a boolean")},
        Case{"list_empty", texts, R"({"patchTypes":[]})", "patchTypes", "ok []"},
        Case{"list_first_bad_element", texts, R"({"patchTypes":["a",3,{}]})", "patchTypes",
             bad("patchTypes", "invalid type: integer `3`, expected a string")},
        Case{"list_not_array", texts, R"({"patchTypes":"a"})", "patchTypes",
             bad("patchTypes", "invalid type: string \"a\", expected a sequence")},
        Case{"list_null", texts, R"({"patchTypes":null})", "patchTypes",
             bad("patchTypes", "invalid type: null, expected a sequence")},
        Case{"values_any", json_list, R"({"docs":[1,"a",null,{"k":[]}]})", "docs",
             R"(ok [1,"a",null,{"k":[]}])"},
        Case{"values_object", json_list, R"({"docs":{}})", "docs",
             bad("docs", "invalid type: map, expected a sequence")},
        Case{"value_null", value, R"({"config":null})", "config", "ok null"},
        Case{"value_missing", value, R"({})", "config",
             bad("config", "command llm_train missing required key config")}),
    test::CaseName{});

// A record may also be given as an array, read by position: ["a","t","d",null,"r"] fills id,
// title, date, input and response, and the null input is left out when the record is printed. A
// wrong member inside a record is reported under the argument's key, so the error for temperature
// names config and the expected f64 but not the member.
INSTANTIATE_TEST_SUITE_P(
    Records, Decode,
    testing::Values(Case{"item_string", chat_item, R"({"item":"x"})", "item",
                         bad("item",
                             "invalid type: string \"x\", expected struct ChatHistoryItem")},
                    Case{"item_null", chat_item, R"({"item":null})", "item",
                         bad("item", "invalid type: null, expected struct ChatHistoryItem")},
                    Case{"item_missing_field", chat_item, R"({"item":{"id":"a","date":"d"}})",
                         "item", bad("item", "missing field `title`")},
                    Case{"item_ok", chat_item, R"({"item":["a","t","d",null,"r"]})", "item",
                         R"(ok {"id":"a","title":"t","date":"d","response":"r"})"},
                    Case{"config_string", config, R"({"config":"x"})", "config",
                         bad("config", "invalid type: string \"x\", expected struct UlvoConfig")},
                    Case{"config_wrong_member", config, R"({"config":{"temperature":"hot"}})",
                         "config", bad("config", "invalid type: string \"hot\", expected f64")}),
    test::CaseName{});

TEST(DecodeConfig, ArrayOfTwentyFourValuesIsTooLong) {
    Json values = Json::array();
    const Json defaults = workspace::to_json(workspace::UlvoConfig::defaults());
    // Takes the values in the order to_json prints them, because an array is matched to the
    // record's fields by position.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        values.push_back(it.value());
    // One value more than the record has fields: 23 defaults and this one make the 24 in the
    // expected error. A field added to the printed config changes that number.
    values.push_back(true);
    const auto decoded =
        decode_argument<workspace::UlvoConfig>(Json{{"config", values}}, "save_config", "config");
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), "invalid args `config` for command `save_config`: invalid length "
                               "24, expected fewer elements in array");
}

// An integer is accepted where a float is expected and prints back as 1.0. The reverse does not
// hold, as the i32 rows show.
TEST(DecodeConfig, WholeNumberTemperatureIsAFloat) {
    const auto decoded = decode_argument<workspace::UlvoConfig>(
        Json::parse(R"({"config":{"temperature":1}})"), "save_config", "config");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(workspace::to_json(*decoded)["temperature"].dump(), "1.0");
}

// An outcome the caller still holds is answered from a copy: its error text stays with it.
TEST(AnswerWith, AHeldOutcomeIsCopiedNotTaken) {
    std::string answered;
    // Takes the outcome by non-const reference so that answer_with receives an lvalue, the case in
    // which it must copy; a moved argument would not test this.
    const auto answer = [&answered](auto& held) {
        Reply reply([&answered](const Result<Answer>& outcome) { answered = outcome.error(); });
        answer_with(reply, held);
    };
    Result<void> failed = Error{"disk full"};
    answer(failed);
    EXPECT_EQ(answered, "disk full");
    // Read again after the reply has run: had the text been moved into the answer, the caller's
    // error would no longer be sure to hold it.
    EXPECT_EQ(failed.error(), "disk full");

    // The same check for a result that carries a value type, since the one above is a
    // Result<void>.
    Result<std::string> missing = Error{"no such record"};
    answer(missing);
    EXPECT_EQ(answered, "no such record");
    EXPECT_EQ(missing.error(), "no such record");
}

} // namespace
} // namespace ulvo::bridge
