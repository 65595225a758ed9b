/*
 * Checks lossy UTF-8 decoding, validity checking and Unicode trimming. Tables of named cases fix
 * the exact output of decoding and trimming. Validity is tested more widely, because several
 * implementations must agree: chosen sequences are placed at many offsets, then random texts are
 * compared against the first implementation in the list.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/case_name.hpp"

#include "common/utf8.hpp"

namespace ulvo {
namespace {

// Kept as a separate string and joined with +, so that a letter after it cannot be read as part of
// a hex escape.
const std::string R = "\xEF\xBF\xBD"; // U+FFFD

struct LossyCase {
    const char* name;
    std::string input;
    std::string expected;
    friend void PrintTo(const LossyCase& c, std::ostream* os) { *os << c.name; }
};

class DecodeLossy : public testing::TestWithParam<LossyCase> {};

TEST_P(DecodeLossy, ReplacesEachMaximalInvalidSubpart) {
    EXPECT_EQ(decode_utf8_lossy(GetParam().input), GetParam().expected);
    // Decoding leaves valid text unchanged and alters invalid text, so whether input and expected
    // output are equal is also the right verdict.
    EXPECT_EQ(is_valid_utf8(GetParam().input), GetParam().input == GetParam().expected);
}

// One mark replaces the longest beginning of a sequence that could still have been valid, so E2 82
// and F0 9F 98 give one each. In E0 80 AF the 80 may not follow E0, so all three bytes fail
// separately and give three. "a\x80" and "b" are split because b is a hex digit and would join the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeLossy,
    testing::Values(LossyCase{"ascii", "plain text", "plain text"},
                    LossyCase{"korean", "안녕하세요", "안녕하세요"},
                    LossyCase{"four_byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                    LossyCase{"empty", "", ""},
                    LossyCase{"lone_continuation",
                              "a\x80"
                              "b",
                              "a" + R + "b"},
                    LossyCase{"invalid_lead", "\xFF\xFE", R + R},
                    LossyCase{"truncated_three_byte_at_end", "ok\xE2\x82", "ok" + R},
                    LossyCase{"truncated_then_ascii",
                              "\xE2\x82"
                              "a",
                              R + "a"},
                    LossyCase{"overlong_two_byte", "\xC0\xAF", R + R},
                    LossyCase{"overlong_three_byte", "\xE0\x80\xAF", R + R + R},
                    LossyCase{"surrogate", "\xED\xA0\x80", R + R + R},
                    LossyCase{"above_max", "\xF4\x90\x80\x80", R + R + R + R},
                    LossyCase{"truncated_four_byte", "\xF0\x9F\x98", R},
                    LossyCase{"long_ascii_run_then_bad", std::string(20, 'x') + "\xC3",
                              std::string(20, 'x') + R}),
    test::CaseName{});

// The check works on blocks of many bytes: a sequence must be judged the same wherever it falls,
// across block boundaries, at the very end, and among ASCII or among other multi-byte text, by
// every way of checking this processor can run.
TEST(ValidUtf8, SameVerdictAtEveryPlace) {
    // The sequences sit on both sides of each limit: ED 9F BF is the last code point before the
    // surrogates and ED A0 80 the first surrogate; F4 8F BF BF is the highest code point and F4 90
    // 80 80 lies just above it.
    const std::pair<std::string, bool> sequences[] = {
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},
        {"\xEE\x80\x80", true},
        {"\xEF\xBF\xBF", true},
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"가", true},
        {"\x80", false},
        {"\xBF", false},
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xC2", false},
        {"\xC2\xC2\x80", false},
        {"\xE0\x9F\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xE1\x80", false},
        {"\xE1\x80\x80\x80", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xF8\x88\x80\x80\x80", false},
        {"\xFF", false},
        {"\xF0\x90\x80", false},
        {"\xF0\x90\x80\x41", false},
        {"\xE2\x82\x41", false},
    };
    for (const Utf8Check& check : available_utf8_checks()) {
        for (const std::string& filler : {std::string("x"), std::string("가")}) {
            for (const auto& [sequence, valid] : sequences) {
                // Runs past two blocks of 64 bytes, so the sequence starts in, ends in and
                // straddles each of them.
                for (std::size_t before = 0; before < 134; ++before) {
                    // Counts pieces of filler, not bytes: 65 of the three-byte one are 195 bytes.
                    // Zero leaves the sequence at the very end of the text.
                    for (std::size_t after : {0, 1, 2, 3, 31, 40, 63, 64, 65}) {
                        std::string text;
                        // The three-byte filler goes in whole, so the text may overshoot: asking
                        // for 1 byte gives 3.
                        while (text.size() < before)
                            text += filler;
                        text += sequence;
                        for (std::size_t k = 0; k < after; ++k)
                            text += filler;
                        ASSERT_EQ(check.is_valid(text), valid)
                            << check.name << ": sequence of " << sequence.size() << " bytes after "
                            << before << " bytes of " << filler << ", then " << after << " more";
                    }
                }
            }
        }
    }
}

// Random texts built from pieces of valid and broken sequences, starting anywhere in memory:
// every way of checking agrees with the byte-at-a-time one on each.
TEST(ValidUtf8, EveryWayOfCheckingAgrees) {
    // The order matters: the first six pieces are valid and the last seven are broken, and the
    // index arithmetic below relies on that split.
    const std::string pieces[] = {
        "a",    "\n",   "가",       "\xC3\xA9",     "\xF0\x9F\x98\x80", "\xEF\xBF\xBF",
        "\x80", "\xC2", "\xE0\xA0", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF",
        "\xFF"};
    const auto checks = available_utf8_checks();
    // A fixed seed gives the same texts on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    std::size_t invalid = 0;
    for (int round = 0; round < 4000; ++round) {
        // Valid text with none, one or two broken pieces among it.
        std::string text;
        const std::size_t length = random() % 300;
        while (text.size() < length)
            text += pieces[random() % 6];
        // The place is a byte offset and may split a character. Two pieces can also join into
        // something valid, such as C2 followed by 80, so the expected verdict is computed and not
        // assumed.
        for (std::size_t broken = random() % 3; broken > 0; --broken)
            text.insert(random() % (text.size() + 1), pieces[6 + random() % 7]);
        // At every distance from a 64-byte boundary.
        const std::size_t shift = static_cast<std::size_t>(round) % 64;
        // The view below skips the padding without copying, so the text keeps its offset in
        // memory. The shift runs from 0 to 63 and then starts over.
        const std::string shifted = std::string(shift, 'p') + text;
        const std::string_view view = std::string_view(shifted).substr(shift);
        const bool expected = checks.front().is_valid(view);
        invalid += !expected;
        for (const Utf8Check& check : checks)
            ASSERT_EQ(check.is_valid(view), expected) << check.name << " on round " << round;
    }
    // Two rounds in three get a broken piece, about 2670 of 4000. The limits catch a generator
    // that drifts to nearly all valid or nearly all broken texts, where agreement would prove
    // little.
    EXPECT_GT(invalid, 1000u);
    EXPECT_LT(invalid, 3500u);
}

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

// Trimming has to go by whole characters: the last syllable of the ideographic case ends in the
// byte 80, as does the space after it, so stripping bytes would damage it. The zero width space
// stays because Unicode does not class it as white space.
INSTANTIATE_TEST_SUITE_P(
    Table, Trim,
    testing::Values(TrimCase{"ascii", " \t\r\n a b \n", "a b"},
                    TrimCase{"ideographic_space",
                             "\xE3\x80\x80"
                             "답변\xE3\x80\x80",
                             "답변"},
                    TrimCase{"nbsp_and_paragraph_separator", "\xC2\xA0x\xE2\x80\xA9", "x"},
                    TrimCase{"next_line_and_vertical_tab", "\xC2\x85\x0Bx\x0C", "x"},
                    TrimCase{"zero_width_space_is_not_white", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
                    TrimCase{"inner_space_kept", "a  b", "a  b"},
                    TrimCase{"only_space", " \xE2\x80\x83 ", ""}, TrimCase{"empty", "", ""},
                    TrimCase{"replacement_char_kept", R + " ", R}),
    test::CaseName{});

} // namespace
} // namespace ulvo
