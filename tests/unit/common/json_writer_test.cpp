// The writers beside nlohmann's dump: strings written directly must be its bytes exactly, and
// the float form of the reader's messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "common/json.hpp"

namespace ulvo {
namespace {

TEST(JsonString, SameBytesAsTheLibraryWrites) {
    // The control characters are given with their length, 13, because the string starts with a NUL
    // and would otherwise be taken as empty. They include space and DEL, which sit just outside
    // the range that must be escaped.
    const std::string cases[] = {
        "",
        "plain ascii",
        "한국어 텍스트와 \"따옴표\" 그리고 \\역슬래시",
        std::string("\0\x01\x07\b\t\n\x0b\f\r\x0e\x1f\x20\x7f", 13),
        "slash / stays, é and 😀 stay",
        "long run without anything to escape, long enough for several sixteen-byte blocks: "
        "0123456789abcdef0123456789abcdef\"",
        "\xff broken \xc3 utf-8 \xe2\x82", // invalid: replaced as the library replaces it
        "\xed\xa0\x80 surrogate half",
        "ends with an open sequence \xf0\x9f\x98",
    };
    for (const std::string& text : cases) {
        // Starting from "x" shows that the function appends and does not overwrite.
        std::string ours = "x";
        append_json_string(ours, text);
        EXPECT_EQ(ours, "x" + to_compact_text(Json(text))) << text;
    }
}

TEST(JsonString, EveryByteAloneAndBetweenText) {
    for (int byte = 0; byte < 256; ++byte) {
        // Alone, the byte is a very short input; with 20 characters before it, it lands in the
        // second sixteen-byte block. Values from 0x80 up are broken UTF-8 in both places, so
        // replacement is covered too.
        for (const std::string& around : {std::string(), std::string("0123456789abcdefghij")}) {
            const std::string text = around + static_cast<char>(byte) + around;
            std::string ours;
            append_json_string(ours, text);
            EXPECT_EQ(ours, to_compact_text(Json(text))) << "byte " << byte;
        }
    }
}

TEST(CompactText, AppendedEqualsDumped) {
    // The large number is the highest unsigned 64-bit value, which would lose digits if it passed
    // through a double.
    const Json value =
        Json::parse(R"({"a":[1,-2,3.5,1e-7,null,true,"한\n"],"b":{"c":18446744073709551615}})");
    std::string out = "prefix:";
    append_compact_text(out, value);
    EXPECT_EQ(out, "prefix:" + value.dump());
}

TEST(FloatForm, ShortestDigitsWithAFractionOrAnExponent) {
    // The plain form ends between 1e15 and 1e16 at the top, and between 0.0001 and 1e-7 at the
    // bottom. The last value needs all 17 digits to differ from 0.3.
    const std::pair<double, const char*> cases[] = {
        {38.0, "38.0"},
        {16.0, "16.0"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {100.0, "100.0"},
        {0.0001, "0.0001"},
        {1e-7, "1e-7"},
        {-2.5e-10, "-2.5e-10"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1e20, "1e20"},
        {1.8446744073709552e19, "1.8446744073709552e19"},
        {1.5e300, "1.5e300"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(format_float(value), text) << value;
        // Equality treats 0.0 and -0.0 as the same, so only the text check above guards the sign.
        EXPECT_EQ(std::strtod(format_float(value).c_str(), nullptr), value)
            << "reads back: " << text;
    }
}

} // namespace
} // namespace ulvo
