/*
 * Checks the template filler, which puts arguments into "{}" places from left to right, and the
 * result type that carries either a value or an error text. The filler cases compare the whole
 * output, including when places and arguments differ in number.
 */
#include <gtest/gtest.h>

#include "common/result.hpp"
#include "common/text_format.hpp"

namespace ulvo {
namespace {

TEST(Fill, PlacesArgumentsInOrder) {
    EXPECT_EQ(fill("invalid args `{}` for command `{}`: {}", "maxTokens",
                   std::string("llm_generate"), std::string_view("detail")),
              "invalid args `maxTokens` for command `llm_generate`: detail");
    EXPECT_EQ(fill("invalid length {}, expected {}", std::size_t{24}, "fewer elements in array"),
              "invalid length 24, expected fewer elements in array");
    EXPECT_EQ(fill("{}\n{}", "out\n", "err\n"), "out\n\nerr\n");
    EXPECT_EQ(fill("경로: {}", "/홈"), "경로: /홈");
    EXPECT_EQ(fill("{}{}", -5, 7), "-57");
}

TEST(Fill, ArgumentTextIsNeverReinterpreted) {
    // A "{}" inside an argument must not be taken as a further place.
    EXPECT_EQ(fill("command {} not found", "{}"), "command {} not found");
    // If filled text were scanned again, "x" would land inside the first argument and give "a x b
    // {}".
    EXPECT_EQ(fill("a {} b {}", "{}", "x"), "a {} b x");
}

TEST(Fill, MismatchedCountsKeepTheTemplateVisible) {
    // Places without an argument stay as they are, and arguments without a place are dropped;
    // neither is an error.
    EXPECT_EQ(fill("{} and {}", "one"), "one and {}");
    EXPECT_EQ(fill("no places", "dropped"), "no places");
    EXPECT_EQ(fill("plain"), "plain");
}

TEST(Result, HoldsAValueOrAnErrorEvenForStrings) {
    // Value and error are both text here, so the Error wrapper alone decides which one is held.
    Result<std::string> ok = std::string("value");
    Result<std::string> bad = Error{"boom"};
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, "value");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "boom");
    EXPECT_EQ(bad.value_or("fallback"), "fallback");
    // A default-made Result<void> counts as success.
    Result<void> done;
    Result<void> failed = Error{"nope"};
    EXPECT_TRUE(done);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error(), "nope");
}

} // namespace
} // namespace ulvo
