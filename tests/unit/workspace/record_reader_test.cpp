// The strict record readers: every message with its line and byte column.
#include <gtest/gtest.h>

#include "support/case_name.hpp"

#include <functional>
#include <tuple>

#include "workspace/json_text_reader.hpp"
#include "workspace/records.hpp"

namespace ulvo::workspace {
namespace {

using Reader = std::function<std::string(std::string_view)>;

// Readers of different record types return different result types. Reducing each outcome to "ok"
// or the error text gives them one signature, so a single case table can mix them; the records
// that were read are dropped.
template <class Read> Reader outcome_of(Read read) {
    return [read](std::string_view text) -> std::string {
        const auto result = read(text);
        return result ? std::string("ok") : result.error();
    };
}

// The case tables store the addresses of these objects, so they must stay at namespace scope and
// outlive the tests.
const Reader skills = outcome_of(read_list<Skill>);
const Reader npu = outcome_of(read_one<NPUInfo>);
const Reader history = outcome_of(read_list<ChatHistoryItem>);
const Reader apps = outcome_of(read_list<InstalledApp>);

// Column just after the last occurrence of `token` on a single-line text.
std::size_t after(std::string_view text, std::string_view token) {
    // The offset of the token plus its length is the number of bytes up to and including its last
    // byte. The token must occur in the text, since a failed rfind returns npos and the sum would
    // wrap around.
    return text.rfind(token) + token.size();
}

// Lines count from 1. The column is the number of bytes taken on that line, so it is 0 for empty
// text or straight after a newline.
std::string at(std::string message, std::size_t line, std::size_t column) {
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// The reader is held by pointer, so a case must name one of the long-lived objects above and not a
// temporary.
struct Case {
    const char* name;
    const Reader* reader;
    std::string text;
    std::string expected;
    // GoogleTest finds this through argument-dependent lookup and prints the case by name instead
    // of dumping the struct.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Each instantiation below feeds its own group of cases to the one test body, so a new message
// needs a new table row and no new code.
class ReadError : public testing::TestWithParam<Case> {};

TEST_P(ReadError, MessageAndPosition) {
    EXPECT_EQ((*GetParam().reader)(GetParam().text), GetParam().expected);
}

// A complete record on one line. Cases that put "[" before it reach the end of the record at
// column skill.size() + 1 and count on from there.
const std::string skill = R"({"id":"s","name":"n","capability":"c","status":"a"})";
// The list and the record are both left open, and the text ends after a value without a comma. A
// case appends either a comma with the next member or the closing "}]".
const std::string app_head =
    R"([{"id":"a","name":"b","desc":"c","category":"d","version":"e","installed_at":"f")";
// The prefix is 29 bytes long, so a fault reported at the last byte of a number lies at 29 plus
// its length: "16.0" gives column 33 and "2147483648" gives 39.
const std::string npu_head = R"({"chip_name":"M","ane_cores":)";

// The place depends on how much was consumed before the fault was known. The number 5 is read
// first and reported at column 1, but a map where a list belongs is reported at column 0, before
// its brace. Missing fields are known only at the closing brace, hence column 2 for "{}". In the
// blank text the newline resets the count, and one blank follows it.
INSTANTIATE_TEST_SUITE_P(
    Examples, ReadError,
    testing::Values(Case{"empty_text", &npu, "", at("EOF while parsing a value", 1, 0)},
                    Case{"empty_object", &npu, "{}", at("missing field `chip_name`", 1, 2)},
                    Case{"empty_array", &npu, "[]",
                         at("invalid length 0, expected struct NPUInfo with 11 elements", 1, 2)},
                    Case{"number_for_record", &npu, "5",
                         at("invalid type: integer `5`, expected struct NPUInfo", 1, 1)},
                    Case{"map_for_list", &skills, "{}",
                         at("invalid type: map, expected a sequence", 1, 0)},
                    Case{"blank_text", &skills, " \n ", at("EOF while parsing a value", 2, 1)}),
    test::CaseName{});

INSTANTIATE_TEST_SUITE_P(
    Fields, ReadError,
    testing::Values(Case{"float_for_i32", &npu, npu_head + "16.0}",
                         at("invalid type: floating point `16.0`, expected i32", 1, 33)},
                    Case{"exponent_for_i32", &npu, npu_head + "1e2}",
                         at("invalid type: floating point `100.0`, expected i32", 1, 32)},
                    Case{"i32_above_range", &npu, npu_head + "2147483648}",
                         at("invalid value: integer `2147483648`, expected i32", 1, 39)},
                    Case{"i32_below_range", &npu, npu_head + "-2147483649}",
                         at("invalid value: integer `-2147483649`, expected i32", 1, 40)},
                    Case{"i32_beyond_64_bits", &npu, npu_head + "99999999999999999999}",
                         at("invalid type: floating point `1e20`, expected i32", 1, 49)},
                    Case{"tiny_float_for_i32", &npu, npu_head + "1e-7}",
                         at("invalid type: floating point `1e-7`, expected i32", 1, 33)},
                    Case{"minus_zero_is_a_float", &npu, npu_head + "-0}",
                         at("invalid type: floating point `-0.0`, expected i32", 1, 31)},
                    Case{"string_for_bool", &apps, app_head + R"(,"enabled":"true"}])",
                         at("invalid type: string \"true\", expected a boolean", 1,
                            after(app_head + R"(,"enabled":"true")", "\"true\""))},
                    Case{"missing_bool", &apps, app_head + "}]",
                         at("missing field `enabled`", 1, app_head.size() + 1)},
                    Case{"null_for_text", &skills, R"([{"id":null}])",
                         at("invalid type: null, expected a string", 1, 11)},
                    Case{"sequence_for_text", &skills, R"([{"id":[1]}])",
                         at("invalid type: sequence, expected a string", 1, 7)},
                    Case{"map_for_text", &skills, R"([{"id":{}}])",
                         at("invalid type: map, expected a string", 1, 7)},
                    Case{"bool_for_text", &skills, R"([{"id":false}])",
                         at("invalid type: boolean `false`, expected a string", 1, 12)},
                    Case{"float_for_text", &skills, R"([{"id":1.5}])",
                         at("invalid type: floating point `1.5`, expected a string", 1, 10)},
                    Case{"string_for_list", &npu, R"({"available_backends":"mlx"})",
                         at("invalid type: string \"mlx\", expected a sequence", 1, 27)},
                    Case{"number_in_text_list", &npu, R"({"available_backends":["mlx",3]})",
                         at("invalid type: integer `3`, expected a string", 1, 30)},
                    Case{"escaped_found_string", &npu, npu_head + R"("a\"b\\c\n\u0001")" + "}",
                         at(R"(invalid type: string "a\"b\\c\n\u{1}", expected i32)", 1,
                            npu_head.size() + 17)}),
    test::CaseName{});

// A repeated field is an error even if its first value was null, so presence is tracked apart from
// the value. Unknown keys may repeat, and their values may nest 1000 deep, far past the limit
// read_json keeps. The array form needs every element, with null for an absent optional. Columns
// count bytes: the three Korean letters take 9, which puts the 5 at column 27 where counting
// characters would give 21.
INSTANTIATE_TEST_SUITE_P(
    Records, ReadError,
    testing::Values(
        Case{"record_of_wrong_kind", &skills, "[1]",
             at("invalid type: integer `1`, expected struct Skill", 1, 2)},
        Case{"duplicate_key", &skills, R"([{"id":"a","id":"a"}])",
             at("duplicate field `id`", 1, 15)},
        Case{"duplicate_key_after_blank", &skills, R"([{"id":"a","id" :"a"}])",
             at("duplicate field `id`", 1, 16)},
        Case{"duplicate_optional_null_then_value", &history,
             R"([{"id":"a","title":"t","date":"d","input":null,"input":"x"}])",
             at("duplicate field `input`", 1, 54)},
        Case{"first_missing_in_declaration_order", &history, R"([{"date":"d"}])",
             at("missing field `id`", 1, 13)},
        Case{"array_form_too_short", &history, R"([["a","b","c","d"]])",
             at("invalid length 4, expected struct ChatHistoryItem with 5 elements", 1, 18)},
        Case{"array_form_too_long", &history, R"([["a","b","c",null,null,"x"]])",
             at("trailing characters", 1, 25)},
        Case{"array_form_trailing_comma", &history, R"([["a","b","c",null,null,]])",
             at("trailing comma", 1, 25)},
        Case{"array_form_exact", &history, R"([["a","b","c",null,null]])", "ok"},
        Case{
            "unknown_keys_repeat_and_nest", &skills,
            "[{\"x\":1,\"x\":" + std::string(1000, '[') + std::string(1000, ']') +
                R"(,"id":"s","name":"n","capability":"c","status":"a","x":{"y":[true,null,-1.5e3]}}])",
            "ok"},
        Case{"second_list_after_first", &skills, "[] []", at("trailing characters", 1, 4)},
        Case{"korean_before_error", &skills, R"([{"id":"가나다","name":5}])",
             at("invalid type: integer `5`, expected a string", 1, 27)},
        Case{"crlf_later_line", &skills, "[\r\n  {\r\n    \"id\": 1\r\n  }\r\n]",
             at("invalid type: integer `1`, expected a string", 3, 11)}),
    test::CaseName{});

// Values of unknown keys are skipped, and their syntax is still checked, but some messages differ:
// a trailing comma gives "expected value" in a skipped list and "trailing comma" in a list that is
// read. A skipped number is not converted, so 1e99999 passes there, while 1e999 in a known field
// is out of range. Where the text ends early, the column is the number of bytes on the line, as in
// "[{" with column 2.
INSTANTIATE_TEST_SUITE_P(
    Syntax, ReadError,
    testing::Values(
        Case{"eof_in_list", &skills, "[", at("EOF while parsing a list", 1, 1)},
        Case{"eof_in_object", &skills, "[{", at("EOF while parsing an object", 1, 2)},
        Case{"eof_after_member", &skills, R"([{"id":"a")",
             at("EOF while parsing an object", 1, 10)},
        Case{"eof_in_string", &skills, R"([{"id)", at("EOF while parsing a string", 1, 5)},
        Case{"eof_before_colon", &skills, R"([{"id")", at("EOF while parsing an object", 1, 6)},
        Case{"eof_after_comma", &skills, "[" + skill + ",",
             at("EOF while parsing a value", 1, skill.size() + 2)},
        Case{"missing_colon", &skills, R"([{"id" 1)", at("expected `:`", 1, 8)},
        Case{"missing_object_comma", &skills, R"([{"id":"a" "name")",
             at("expected `,` or `}`", 1, 12)},
        Case{"missing_list_comma", &skills, "[" + skill + " {",
             at("expected `,` or `]`", 1, skill.size() + 3)},
        Case{"misspelt_literal", &skills, R"([{"id":tru}])", at("expected ident", 1, 11)},
        Case{"literal_cut_short", &skills, R"([{"id":nu)", at("EOF while parsing a value", 1, 9)},
        Case{"no_value", &skills, R"([{"id":}])", at("expected value", 1, 8)},
        Case{"key_not_a_string", &skills, "[{1:2}]", at("key must be a string", 1, 3)},
        Case{"trailing_comma_in_object", &skills, R"([{"id":"a",}])", at("trailing comma", 1, 12)},
        Case{"trailing_comma_in_list", &skills, "[" + skill + ",]",
             at("trailing comma", 1, skill.size() + 3)},
        Case{"invalid_escape", &skills, R"([{"id":"\x"}])", at("invalid escape", 1, 10)},
        Case{"invalid_hex_escape", &skills, R"([{"id":"\u12"}])", at("invalid escape", 1, 13)},
        Case{"hex_escape_cut_by_end", &skills, R"([{"id":"\u12)",
             at("EOF while parsing a string", 1, 12)},
        Case{"leading_zero", &skills, R"([{"id":01}])", at("invalid number", 1, 9)},
        Case{"minus_without_digit", &skills, R"([{"id":-x}])", at("invalid number", 1, 9)},
        Case{"fraction_without_digit", &skills, R"([{"id":1.}])", at("invalid number", 1, 10)},
        Case{"fraction_cut_by_end", &skills, R"([{"id":1.)", at("EOF while parsing a value", 1, 9)},
        Case{"exponent_without_digit", &skills, R"([{"id":1e+})", at("invalid number", 1, 11)},
        Case{"number_out_of_range", &skills, R"([{"id":1e999}])", at("number out of range", 1, 12)},
        Case{"control_character", &skills, "[{\"id\":\"a\tb\"}]",
             at("control character (\\u0000-\\u001F) found while parsing a string", 1, 10)},
        Case{"lone_trailing_surrogate", &skills, R"([{"id":"\udc00"}])",
             at("lone leading surrogate in hex escape", 1, 14)},
        Case{"leading_surrogate_alone", &skills, R"([{"id":"\ud800"}])",
             at("unexpected end of hex escape", 1, 15)},
        Case{"leading_surrogate_then_other", &skills, R"([{"id":"\ud800\u0041"}])",
             at("lone leading surrogate in hex escape", 1, 20)},
        Case{"skipped_list_trailing_comma", &skills, R"([{"x":[1,]}])",
             at("expected value", 1, 10)},
        Case{"skipped_object_missing_colon", &skills, R"([{"x":{"a" 1}}])",
             at("expected `:`", 1, 12)},
        Case{"skipped_object_comma_then_close", &skills, R"([{"x":{"a":1,}}])",
             at("key must be a string", 1, 14)},
        Case{"skipped_misspelt_literal", &skills, R"([{"x":nul}])", at("expected ident", 1, 10)},
        Case{"skipped_unclosed_deep_list", &skills, R"([{"x":[[1])",
             at("EOF while parsing a list", 1, 10)},
        Case{"skipped_number_without_digit", &skills, R"([{"x":-})", at("invalid number", 1, 8)},
        Case{"skipped_huge_number_is_fine", &skills,
             R"([{"x":1e99999,"id":"s","name":"n","capability":"c","status":"a"}])", "ok"}),
    test::CaseName{});

// Keys are matched in place while they come in declaration order; any other key, however
// close to the expected one, goes the general way with the same outcome.
INSTANTIATE_TEST_SUITE_P(
    KeysOutOfPlace, ReadError,
    testing::Values(
        Case{"expected_key_is_a_prefix", &history, R"([{"idx":1,"id":"a","title":"t","date":"d"}])",
             "ok"},
        Case{"key_is_a_prefix_of_the_expected", &history, R"([{"id":"a","tit":"t","date":"d"}])",
             at("missing field `title`", 1, 32)},
        Case{"escaped_expected_key_then_plain", &history,
             R"([{"i\u0064":"a","id":"b","title":"t","date":"d"}])",
             at("duplicate field `id`", 1, 20)},
        Case{"in_order_then_repeated", &history, R"([{"id":"a","title":"t","id":"b"}])",
             at("duplicate field `id`", 1, 27)},
        Case{"optional_repeated_after_out_of_order", &history,
             R"([{"id":"a","title":"t","date":"d","input":null,"response":"r","input":"x"}])",
             at("duplicate field `input`", 1, 69)},
        Case{"in_order_then_missing", &history, R"([{"id":"a","title":"t"}])",
             at("missing field `date`", 1, 23)},
        Case{"escape_inside_expected_key", &history, R"([{"id":"a","ti\tle":"t","date":"d"}])",
             at("missing field `title`", 1, 35)},
        Case{"blank_before_colon", &history, R"([{"id":"a","title" :"t","date":"d"}])", "ok"},
        Case{"expected_key_cut_by_end", &history, R"([{"id":"a","title)",
             at("EOF while parsing a string", 1, 17)},
        Case{"end_after_expected_key", &history, R"([{"id":"a","title")",
             at("EOF while parsing an object", 1, 18)},
        Case{"trailing_comma_after_last_field", &history, R"([{"id":"a","title":"t","date":"d",}])",
             at("trailing comma", 1, 35)}),
    test::CaseName{});

// Once a string holds an escape, the rest of it is decoded on another path: every failure
// there keeps its message and place.
INSTANTIATE_TEST_SUITE_P(
    AfterAnEscape, ReadError,
    testing::Values(
        Case{"invalid_escape", &history, R"([{"id":"\n\x"}])", at("invalid escape", 1, 12)},
        Case{"invalid_hex_escape", &history, R"([{"id":"\n\u12"}])", at("invalid escape", 1, 15)},
        Case{"hex_escape_cut_by_end", &history, R"([{"id":"\n\u12)",
             at("EOF while parsing a string", 1, 14)},
        Case{"backslash_at_end", &history, R"([{"id":"\n\)",
             at("EOF while parsing a string", 1, 11)},
        Case{"control_character", &history, "[{\"id\":\"\\n\x01\"}]",
             at("control character (\\u0000-\\u001F) found while parsing a string", 1, 11)},
        Case{"leading_surrogate_alone", &history, R"([{"id":"\n\ud800"}])",
             at("unexpected end of hex escape", 1, 17)},
        Case{"control_character_past_a_block", &history,
             "[{\"id\":\"\\n" + std::string(40, 'a') + "\x1f\"}]",
             at("control character (\\u0000-\\u001F) found while parsing a string", 1, 51)},
        Case{"end_of_text_past_a_block", &history, "[{\"id\":\"\\n" + std::string(40, 'a'),
             at("EOF while parsing a string", 1, 50)}),
    test::CaseName{});

TEST(ReadValues, KeysOutOfPlaceStillFillTheirFields) {
    // The expected records are aggregates in the order id, title, date, input, response; {} stands
    // for an optional that was absent.
    const std::pair<std::string, ChatHistoryItem> cases[] = {
        {R"([{"i\u0064":"a","title":"t","date":"d"}])", {"a", "t", "d", {}, {}}},
        {R"([{"id":"\n\u00e9\ud83d\ude00\/","title":"t","date":"d"}])",
         {"\n\xC3\xA9\xF0\x9F\x98\x80/", "t", "d", {}, {}}},
        {R"([{"id":"a","titlex":"x","title":"u","date":"d"}])", {"a", "u", "d", {}, {}}},
        {R"([{"date":"d","response":"r","id":"a","input":"i","title":"t"}])",
         {"a", "t", "d", "i", "r"}},
        {"[\n  {\n    \"id\": \"a\",\n    \"title\": \"t\",\n    \"date\": \"d\",\n    "
         "\"response\": \"r\"\n  }\n]",
         {"a", "t", "d", {}, "r"}},
    };
    for (const auto& [text, expected] : cases) {
        const auto items = read_list<ChatHistoryItem>(text);
        ASSERT_TRUE(items) << text << ": " << items.error();
        ASSERT_EQ(items->size(), 1u) << text;
        const ChatHistoryItem& item = (*items)[0];
        // Tying the members compares all five at once by reference, without needing an equality
        // operator on the record.
        EXPECT_EQ(
            std::tie(item.id, item.title, item.date, item.input, item.response),
            std::tie(expected.id, expected.title, expected.date, expected.input, expected.response))
            << text;
    }
}

// String bodies are searched many bytes at a time: the byte that ends a run of plain text is
// found at every place, on both sides of a block boundary and at the end of the text.
TEST(ReadValues, StringBodiesEndWhereverTheirEndingByteFalls) {
    // The tail closes the id string and supplies the other required fields, so a good body yields
    // exactly one valid record.
    const std::string tail = R"(","title":"t","date":"d"}])";
    // With a leading escape the whole body is decoded, not only searched.
    for (const auto& [lead, lead_value] : {std::pair<std::string, std::string>{"", ""},
                                           std::pair<std::string, std::string>{"\\t", "\t"}})
        for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 100u}) {
            // The lead is kept in two forms: its source bytes go into the text, its decoded value
            // into the expected id. head.size() counts source bytes, so it is 8 without a lead and
            // 10 with one, and the columns below build on that.
            const std::string head = R"([{"id":")" + lead;
            // The upper bound is included, so the special byte is also tried after the last plain
            // byte, right before the closing quote. A length of 0 still gets one round.
            for (std::size_t at_place = 0; at_place <= length; ++at_place) {
                const std::string before(at_place, 'a');
                const std::string after_it(length - at_place, 'b');
                const auto read = [&](const std::string& body) {
                    return read_list<ChatHistoryItem>(head + body + tail);
                };
                const std::string where = "lead \"" + lead + "\" length " + std::to_string(length) +
                                          " place " + std::to_string(at_place);

                // Without an insertion, only the closing quote ends the run, so its distance from
                // the start depends on the length alone.
                const auto plain = read(before + after_it);
                ASSERT_TRUE(plain) << where << ": " << plain.error();
                EXPECT_EQ((*plain)[0].id, lead_value + before + after_it) << where;

                // The escaped quote must not end the string, and the plain bytes after the two
                // escapes must be picked up again without loss.
                const auto escaped = read(before + "\\n\\\"" + after_it);
                ASSERT_TRUE(escaped) << where << ": " << escaped.error();
                EXPECT_EQ((*escaped)[0].id, lead_value + before + "\n\"" + after_it) << where;

                // 01 and 1F stand near the low end and at the high end of the control range. A raw
                // newline is just as forbidden inside a string, but it also moves the reported
                // position.
                for (const char control : {'\x01', '\x1f', '\n'}) {
                    const auto failed = read(before + control + after_it);
                    ASSERT_FALSE(failed) << where;
                    const std::size_t line = control == '\n' ? 2 : 1;
                    const std::size_t column = control == '\n' ? 0 : head.size() + at_place + 1;
                    EXPECT_EQ(failed.error(),
                              at("control character (\\u0000-\\u001F) found while parsing a string",
                                 line, column))
                        << where;
                }

                // The text stops inside the string with no closing quote, so the search must halt
                // at the end of the input. The column is then the whole length: 8 + 16 = 24 for 16
                // plain bytes without a lead.
                const auto cut = read_list<ChatHistoryItem>(head + before);
                ASSERT_FALSE(cut) << where;
                EXPECT_EQ(cut.error(), at("EOF while parsing a string", 1, head.size() + at_place))
                    << where;
            }
        }
}

TEST(ReadValues, TextsEscapesAndNumbersComeBackExactly) {
    const auto items = read_list<ChatHistoryItem>(
        R"([{"id":"\u00e9\ud83d\ude00","title":"a\/b\"\\\b\f\n\r\t","date":"d","input":"안녕"}])");
    ASSERT_TRUE(items) << items.error();
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].id, "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ((*items)[0].title, "a/b\"\\\b\f\n\r\t");
    EXPECT_EQ((*items)[0].input, std::optional<std::string>("안녕"));
    EXPECT_FALSE((*items)[0].response.has_value());

    // Both ends of the i32 range are accepted, the counterpart of the two range errors above. The
    // integer 38 is also valid for a floating point field.
    const auto info = read_one<NPUInfo>(
        R"({"chip_name":"M4","ane_cores":-2147483648,"ane_tops":38,"cpu_cores":2147483647,)"
        R"("memory_gb":0,"is_apple_silicon":true,"mlx_available":false,"coremltools_available":false,)"
        R"("mps_available":true,"recommended_backend":"mps","available_backends":["mps","mlx"]})");
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->ane_cores, -2147483648);
    EXPECT_EQ(info->cpu_cores, 2147483647);
    EXPECT_EQ(info->ane_tops, 38.0);
    EXPECT_EQ(info->available_backends, (std::vector<std::string>{"mps", "mlx"}));
}

TEST(ReadValues, FloatsAreCorrectlyRoundedAndTinyOnesBecomeZero) {
    const std::string head = R"({"chip_name":"M","ane_cores":1,"ane_tops":)";
    const std::string tail =
        R"(,"cpu_cores":1,"memory_gb":1,"is_apple_silicon":false,"mlx_available":false,)"
        R"("coremltools_available":false,"mps_available":false,"recommended_backend":"",)"
        R"("available_backends":[]})";
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds. 1e-400 is too
    // small for a double and becomes 0 without an error, and 1.7976931348623157e308 is the largest
    // finite double. A zero mantissa stays 0 however large its exponent is, so that exponent alone
    // must not cause a range error.
    const std::pair<std::string, double> cases[] = {
        {"0.1", 0.1},
        {"-2.5E-3", -0.0025},
        {"18446744073709551616", 18446744073709551616.0},
        {"1e-400", 0.0},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"0.000e99999999999", 0.0}};
    for (const auto& [text, value] : cases) {
        const auto info = read_one<NPUInfo>(head + text + tail);
        ASSERT_TRUE(info) << text << ": " << info.error();
        // The comparison is exact, with no tolerance, so a result off by one unit in the last
        // place fails.
        EXPECT_EQ(info->ane_tops, value) << text;
    }
}

TEST(ReadValues, EmptyListAndWhitespaceAroundTheValue) {
    EXPECT_EQ(read_list<Skill>(" \t\r\n[ ]\r\n ")->size(), 0u);
    // One list may mix both record forms. The second record is an array, whose elements fill id,
    // name, path and description by position.
    const auto two = read_list<Project>(
        "[\n  {\"id\": \"proj_1\", \"name\": \"a\", \"path\": \"/p\", \"description\": \"\"},\n"
        "  [\"proj_2\", \"b\", \"/q\", \"d\"]\n]");
    ASSERT_TRUE(two) << two.error();
    EXPECT_EQ((*two)[1].id, "proj_2");
    EXPECT_EQ((*two)[1].description, "d");
}

// A long list reserves room for its remaining elements from the length of its first ones:
// lists of every length around that point read back whole, whether the first elements are
// much shorter or much longer than the rest, and a fault after it keeps its place.
TEST(ReadValues, ListsOfEveryLengthComeBackWhole) {
    // Short records first make an estimate from them too low for the rest, and long records first
    // make it too high. Neither may change what is read.
    for (const bool short_first : {true, false}) {
        for (std::size_t count = 0; count <= 40; ++count) {
            std::vector<Project> written;
            for (std::size_t i = 0; i < count; ++i) {
                // With short_first set, elements 0 to 15 get a name of 1 byte and those from 16 on
                // get 300; without it the two sizes swap. Counts up to 40 therefore end before, at
                // and well after the change.
                const bool is_short = (i < 16) == short_first;
                written.push_back(
                    {"proj_" + std::to_string(i), std::string(is_short ? 1 : 300, 'n'), "/p", "d"});
            }
            const std::string text = to_pretty_text(written);
            const std::string where =
                std::to_string(count) + (short_first ? " short first" : " long first");
            const auto read = read_list<Project>(text);
            ASSERT_TRUE(read) << where << ": " << read.error();
            ASSERT_EQ(read->size(), count) << where;
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(std::tie((*read)[i].id, (*read)[i].name),
                          std::tie(written[i].id, written[i].name))
                    << where << ", element " << i;
            // From 20 elements on, the last index is at least 19, so the fault planted below lies
            // beyond the first 16 records.
            if (count < 20) continue;
            std::string broken = text;
            const std::size_t last_id = broken.rfind("\"proj_");
            // Replacing the opening quote of the last id turns "proj_19" into 1proj_19". The
            // reader takes the integer 1 where a string belongs and reports that before it reaches
            // the stray letters.
            broken[last_id] = '1';
            const auto failed = read_list<Project>(broken);
            ASSERT_FALSE(failed) << where;
            // The search accepts the message whatever line and column follow it, since these
            // change with the count.
            EXPECT_NE(failed.error().find("invalid type: integer `1`, expected a string"),
                      std::string::npos)
                << where << ": " << failed.error();
        }
    }
}

// Records of one list are read alike once the first has shown its layout: the next ones must
// still be read right, and fail at the right place, wherever they depart from it.
TEST(ReadValues, RecordsLaidOutUnlikeTheOnesBefore) {
    const std::string pretty =
        "  {\n    \"id\": \"a\",\n    \"title\": \"t\",\n    \"date\": \"d\"\n  }";
    // Two equal records come first, so a layout has been shown and repeated by the time the third
    // departs from it.
    const std::string head = "[\n" + pretty + ",\n" + pretty + ",\n";
    struct LayoutCase {
        const char* name;
        std::string third;
        std::string expected; // the third record's id and title, or the error
    };
    // The rows vary one thing at a time against the known layout: spacing, key order, key
    // spelling, extra or missing members, value type and the point where the text stops. A pretty
    // record of the same layout serves as the control.
    const LayoutCase cases[] = {
        {"same layout", pretty, "a t"},
        {"compact", R"({"id":"b","title":"u","date":"d"})", "b u"},
        {"other indentation", "{\n\t\"id\": \"b\",\n\t\"title\": \"u\",\n\t\"date\": \"d\"\n}",
         "b u"},
        {"no space after colons",
         "  {\n    \"id\":\"b\",\n    \"title\":\"u\",\n    \"date\":\"d\"\n  }", "b u"},
        {"keys in another order",
         "  {\n    \"title\": \"u\",\n    \"id\": \"b\",\n    \"date\": \"d\"\n  }", "b u"},
        {"escaped key",
         "  {\n    \"i\\u0064\": \"b\",\n    \"title\": \"u\",\n    \"date\": \"d\"\n  }", "b u"},
        {"longer key with the same start",
         "  {\n    \"id\": \"b\",\n    \"titles\": \"x\",\n    \"title\": \"u\",\n    \"date\": "
         "\"d\"\n  }",
         "b u"},
        {"extra field first",
         "  {\n    \"x\": 1,\n    \"id\": \"b\",\n    \"title\": \"u\",\n    \"date\": \"d\"\n  }",
         "b u"},
        {"optional fields after",
         "  {\n    \"id\": \"b\",\n    \"title\": \"u\",\n    \"date\": \"d\",\n    \"input\": "
         "null\n  }",
         "b u"},
        {"array form", R"(["b","u","d",null,null])", "b u"},
        {"wrong type where the layout matched",
         "  {\n    \"id\": \"b\",\n    \"title\": 7,\n    \"date\": \"d\"\n  }",
         at("invalid type: integer `7`, expected a string", 14, 14)},
        {"missing field", "  {\n    \"id\": \"b\",\n    \"date\": \"d\"\n  }",
         at("missing field `title`", 15, 3)},
        {"duplicate field",
         "  {\n    \"id\": \"b\",\n    \"title\": \"u\",\n    \"id\": \"c\",\n    \"date\": "
         "\"d\"\n  }",
         at("duplicate field `id`", 15, 8)},
        {"cut after a known key",
         "  {\n    \"id\": \"b\",\n    \"title\": ", at("EOF while parsing a value", 14, 13)},
        {"cut inside a known key", "  {\n    \"id\": \"b\",\n    \"tit",
         at("EOF while parsing a string", 14, 8)},
        {"cut after the opening brace", "  {", at("EOF while parsing an object", 12, 3)},
        {"cut before the closing brace",
         "  {\n    \"id\": \"b\",\n    \"title\": \"u\",\n    \"date\": \"d\"\n  ",
         at("EOF while parsing an object", 16, 2)},
        {"another field where the brace closed before",
         "  {\n    \"id\": \"b\",\n    \"title\": \"u\",\n    \"date\": \"d\"\n  ,\"input\": "
         "\"i\"}",
         "b u"},
    };
    for (const auto& c : cases) {
        // A third record that ends in neither "}" nor "]" is meant to stop early, so the list is
        // not closed after it. Adding "\n]" would change the expected end-of-text errors into
        // other syntax errors.
        const bool cut = c.third.back() != '}' && c.third.back() != ']';
        const std::string text = head + c.third + (cut ? "" : "\n]");
        const auto items = read_list<ChatHistoryItem>(text);
        // Index 2 is the third record; the two from the head are read as well but not compared.
        const std::string outcome =
            items ? (*items)[2].id + " " + (*items)[2].title : items.error();
        EXPECT_EQ(outcome, c.expected) << c.name << ":\n" << text;
    }
}

// Processors without AVX2 scan strings sixteen or eight bytes at a time: that way must read every
// text as the wide one does, with the same records or the same error at the same place.
TEST(ReadValues, NarrowAndWideScansAgree) {
    std::vector<std::string> texts;
    const std::string tail = R"(","title":"제목","date":"d"}])";
    // The inserts mix valid escapes with a lone surrogate, an unknown escape, a raw control byte
    // and a three-byte letter, so successes and failures are both compared.
    for (const std::string insert :
         {"", "\\n", "\\\"", "\\\\", "\\u00e9", "\\ud83d\\ude00", "\\ud800", "\\x", "\x01", "가"}) {
        for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 100u}) {
            // The step grows with the length to limit the number of texts: length 1 tries both
            // places, while length 100 moves by 13 and tries 8 places, from 0 to 91.
            for (std::size_t place = 0; place <= length; place += 1 + length / 8) {
                const std::string text = R"([{"id":")" + std::string(place, 'a') + insert +
                                         std::string(length - place, 'b') + tail;
                texts.push_back(text);
                // The first half of each text ends early, often inside the string or an escape,
                // which brings the end-of-text errors into the comparison.
                texts.push_back(text.substr(0, text.size() / 2));
            }
        }
    }
    // The input strings grow by 3 bytes per record, from 0 to 117 plain bytes before the newline,
    // and the quotes in the titles are escaped when written. One long list thus puts many string
    // lengths at many offsets.
    std::vector<ChatHistoryItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back({"chat_" + std::to_string(i), "회의 \"요약\" " + std::to_string(i), "d",
                         std::string(i * 3, 'x') + "\n\t끝", std::nullopt});
    texts.push_back(to_pretty_text(items));

    // Writing the records back as compact text reduces a success to one string, so a difference in
    // the written records shows in the same comparison as a difference in an error.
    const auto outcome = [](const std::string& text) {
        const auto read = read_list<ChatHistoryItem>(text);
        if (!read) return read.error();
        return to_compact_text(*read);
    };
    // The wide results are gathered in full before the switch below, because after it the same
    // calls would take the narrow way.
    std::vector<std::string> wide;
    for (const auto& text : texts)
        wide.push_back(outcome(text));
    // The switch belongs to no reader object, so it also affects reads made after this test and
    // has to be turned back on.
    allow_wide_scans(false);
    // Mismatches are recorded with EXPECT, which continues; an ASSERT would return from the
    // function and leave the wide scans off for the tests that follow.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(outcome(texts[i]), wide[i]) << texts[i];
    allow_wide_scans(true);
}

// The input is an already parsed value instead of text, so syntax errors cannot occur in these
// cases and only shape and type errors remain.
struct ValueCase {
    const char* name;
    Json value;
    std::string expected;
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
};

class ChatItemFromValue : public testing::TestWithParam<ValueCase> {};

// A parsed value no longer knows its place in a text, so the expected messages end without line
// and column.
TEST_P(ChatItemFromValue, MessagesCarryNoPosition) {
    const auto item = read_value<ChatHistoryItem>(GetParam().value);
    EXPECT_EQ(item ? std::string("ok") : item.error(), GetParam().expected);
}

// Two rules decide which error comes first. Type errors follow the order of the members in the
// object, so the bad title is reported before the bad id. Missing fields are looked for in
// declaration order, so id is named before title. An array that is too long reports its length of
// 6, where the text reader says "trailing characters".
INSTANTIATE_TEST_SUITE_P(
    Table, ChatItemFromValue,
    testing::Values(
        ValueCase{"object", Json::parse(R"({"id":"a","title":"t","date":"d","extra":[1]})"), "ok"},
        ValueCase{"array_exact", Json::parse(R"(["a","t","d",null,"r"])"), "ok"},
        ValueCase{"array_short", Json::parse(R"(["a","t","d","i"])"),
                  "invalid length 4, expected struct ChatHistoryItem with 5 elements"},
        ValueCase{"array_long", Json::parse(R"(["a","t","d",null,null,"x"])"),
                  "invalid length 6, expected fewer elements in array"},
        ValueCase{"number", Json(5), "invalid type: integer `5`, expected struct ChatHistoryItem"},
        ValueCase{"string", Json("x"),
                  "invalid type: string \"x\", expected struct ChatHistoryItem"},
        ValueCase{"null", Json(nullptr), "invalid type: null, expected struct ChatHistoryItem"},
        ValueCase{"missing_title", Json::parse(R"({"id":"a","date":"d"})"),
                  "missing field `title`"},
        ValueCase{"missing_several", Json::parse(R"({"date":"d"})"), "missing field `id`"},
        ValueCase{"wrong_kind_in_member_order", Json::parse(R"({"title":1.5,"id":true})"),
                  "invalid type: floating point `1.5`, expected a string"},
        ValueCase{"input_not_text", Json::parse(R"({"id":"a","title":"t","date":"d","input":{}})"),
                  "invalid type: map, expected a string"},
        ValueCase{"negative_integer", Json::parse(R"(["a",-3,"d",null,null])"),
                  "invalid type: integer `-3`, expected a string"}),
    test::CaseName{});

} // namespace
} // namespace ulvo::workspace

namespace ulvo::workspace {
namespace {

// Without a record type there are no field rules: a repeated key keeps its first place but takes
// the last value, so k becomes 2 ahead of j, where a record would fail with a duplicate field.
// Members keep their written order, b before a. Nesting is limited: 127 open lists are read, and
// the 128th bracket is refused at its own column.
TEST(ReadJson, AnyValueWithTheStrictReadersMessages) {
    const std::pair<std::string, std::string> cases[] = {
        {R"( {"b":[1,-2,3.5,true,null,"é"],"a":{}} )",
         R"(ok {"b":[1,-2,3.5,true,null,"é"],"a":{}})"},
        {R"({"k":1,"k":2,"j":0})", R"(ok {"k":2,"j":0})"},
        {"\"bare\"", "ok \"bare\""},
        {"-0", "ok -0.0"},
        {"18446744073709551616", "ok 1.8446744073709552e+19"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"log line\n{}", "expected value at line 1 column 1"},
        {"{} {}", "trailing characters at line 1 column 4"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"NaN", "expected value at line 1 column 1"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {std::string(127, '[') + std::string(127, ']'),
         "ok " + std::string(127, '[') + std::string(127, ']')},
        {std::string(128, '['), "recursion limit exceeded at line 1 column 128"},
    };
    for (const auto& [text, expected] : cases) {
        const auto value = read_json(text);
        // The "ok " prefix keeps a dumped value from being mistaken for an error text. Failure
        // output shows at most 40 bytes of the input, since the nested cases are long.
        EXPECT_EQ(value ? "ok " + value->dump() : value.error(), expected) << text.substr(0, 40);
    }
}

} // namespace
} // namespace ulvo::workspace
