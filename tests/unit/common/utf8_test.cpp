#include <gtest/gtest.h>

#include "support/case_name.hpp"

#include "common/utf8.hpp"

namespace ulvo {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct LossyCase {
    const char* name;
    std::string input;
    std::string expected;
    friend void PrintTo(const LossyCase& c, std::ostream* os) { *os << c.name; }
};

class DecodeLossy : public testing::TestWithParam<LossyCase> {};

TEST_P(DecodeLossy, ReplacesEachMaximalInvalidSubpart) {
    EXPECT_EQ(decode_utf8_lossy(GetParam().input), GetParam().expected);
    EXPECT_EQ(is_valid_utf8(GetParam().input), GetParam().input == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeLossy,
    testing::Values(
        LossyCase{"ascii", "plain text", "plain text"},
        LossyCase{"korean", "안녕하세요", "안녕하세요"},
        LossyCase{"four_byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        LossyCase{"empty", "", ""},
        LossyCase{"lone_continuation", "a\x80" "b", "a" + R + "b"},
        LossyCase{"invalid_lead", "\xFF\xFE", R + R},
        LossyCase{"truncated_three_byte_at_end", "ok\xE2\x82", "ok" + R},
        LossyCase{"truncated_then_ascii", "\xE2\x82" "a", R + "a"},
        LossyCase{"overlong_two_byte", "\xC0\xAF", R + R},
        LossyCase{"overlong_three_byte", "\xE0\x80\xAF", R + R + R},
        LossyCase{"surrogate", "\xED\xA0\x80", R + R + R},
        LossyCase{"above_max", "\xF4\x90\x80\x80", R + R + R + R},
        LossyCase{"truncated_four_byte", "\xF0\x9F\x98", R},
        LossyCase{"long_ascii_run_then_bad", std::string(20, 'x') + "\xC3", std::string(20, 'x') + R}),
    test::CaseName{});

struct TrimCase {
    const char* name;
    std::string input;
    std::string expected;
    friend void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }
};

class Trim : public testing::TestWithParam<TrimCase> {};

TEST_P(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim_unicode_whitespace(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Trim,
    testing::Values(TrimCase{"ascii", " \t\r\n a b \n", "a b"},
                    TrimCase{"ideographic_space", "\xE3\x80\x80" "답변\xE3\x80\x80", "답변"},
                    TrimCase{"nbsp_and_paragraph_separator", "\xC2\xA0x\xE2\x80\xA9", "x"},
                    TrimCase{"next_line_and_vertical_tab", "\xC2\x85\x0Bx\x0C", "x"},
                    TrimCase{"zero_width_space_is_not_white", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
                    TrimCase{"inner_space_kept", "a  b", "a  b"},
                    TrimCase{"only_space", " \xE2\x80\x83 ", ""},
                    TrimCase{"empty", "", ""},
                    TrimCase{"replacement_char_kept", R + " ", R}),
    test::CaseName{});

} // namespace
} // namespace ulvo
