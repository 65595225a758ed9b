// The nesting bound of call input: text before parsing, values built elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "common/json_nesting.hpp"
#include "support/outcome.hpp"

namespace ulvo {
namespace {

// Arrays and objects alternate from the outside in, starting with an array: nested(3) is
// [{"k":[1]}].
std::string nested(std::size_t levels, std::string_view inner = "1") {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i)
        text += i % 2 == 0 ? "[" : "{\"k\":";
    text += inner;
    // The test comes before the decrement, so the unsigned index runs from levels - 1 down to 0
    // without wrapping, and each closing bracket meets its opening one.
    for (std::size_t i = levels; i-- > 0;)
        text += i % 2 == 0 ? "]" : "}";
    return text;
}

const std::string k_refusal = "JSON input nests deeper than 127 levels of arrays and objects";

TEST(JsonNesting, TextAtTheBoundPassesAndOneMoreLevelIsRefused) {
    struct Case {
        std::string name;
        std::string text;
        // Levels of an outer wrapper granted on top of the bound: with 1, a depth of 128 passes
        // and 129 is refused.
        std::size_t enclosing;
        std::string outcome;
    };
    const std::string passes = "ok";
    const std::string refused = "err:" + k_refusal;
    // Some depths are sums: the siblings reach 1 + 126 = 127, and the array after the escaped
    // backslash 1 + 127 = 128. If the four stray closing brackets counted below zero, 128 levels
    // would peak at 124 and pass. The unclosed text is not valid JSON, yet the nesting refusal is
    // its outcome.
    const Case cases[] = {
        {"scalar", "7", 0, passes},
        {"at the bound", nested(127), 0, passes},
        {"one level more", nested(128), 0, refused},
        {"far deeper, unclosed", std::string(50000, '['), 0, refused},
        {"envelope around arguments at the bound", nested(128), 1, passes},
        {"envelope around arguments one level more", nested(129), 1, refused},
        {"brackets inside strings do not count", "[\"" + std::string(500, '[') + "\"]", 0, passes},
        {"an escaped quote does not end the string", "[\"\\\"" + std::string(500, '{') + "\"]", 0,
         passes},
        {"an escaped backslash does end it", "[\"\\\\\"," + nested(127) + "]", 0, refused},
        {"siblings do not add up", "[" + nested(126) + "," + nested(126) + "]", 0, passes},
        {"stray closing brackets do not hide depth", "]]]]" + nested(128), 0, refused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::outcome_of(check_json_nesting(c.text, c.enclosing)), c.outcome) << c.name;
    }
}

TEST(JsonNesting, ValuesAreCheckedWithoutRecursion) {
    EXPECT_TRUE(check_value_nesting(Json::parse(nested(127))));
    EXPECT_EQ(check_value_nesting(Json::parse(nested(128))).error(), k_refusal);
    EXPECT_TRUE(check_value_nesting(Json::parse(R"({"a":[1,{"b":[]}],"c":"[[["})")));

    // Built level by level: deep enough that any recursive walk would overflow the stack.
    Json deep = Json::array();
    // Moving keeps each round cheap; copying would walk the whole chain again, and recursively.
    for (int i = 0; i < 200000; ++i)
        deep = Json::array({std::move(deep)});
    EXPECT_EQ(check_value_nesting(deep).error(), k_refusal);
}

} // namespace
} // namespace ulvo
