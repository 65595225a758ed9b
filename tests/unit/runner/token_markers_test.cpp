// Marker lines: which lines are markers, and which markers give which event.
#include <gtest/gtest.h>

#include "runner/token_markers.hpp"

namespace ulvo::runner {
namespace {

// Runs one table of lines through both marker functions. is_marker_line says whether a line has to
// be kept out of the answer text, and read_marker turns it into an event with counts. The two are
// separate because a malformed marker is still a marker, but yields no event.
struct MarkerCase {
    const char* line;
    bool marker;       // never answer text
    const char* event; // "": no event
    std::vector<std::int32_t> counts;
};

// A part whose key does not match at its place counts as 0: "120,45" gives {0, 0}, and the space
// before output in "input=12, output=3" gives {12, 0}. A matching key with a bad or out-of-range
// number cancels the event instead. Too few parts do the same, as when TOKENS_FINAL has no total,
// while extra parts are ignored. Counts span the 32-bit signed range; its minimum is written as a
// subtraction because 2147483648 does not fit in an int.
const MarkerCase k_cases[] = {
    {"[TOKEN_UPDATE:input=120,output=45]", true, "token-update", {120, 45}},
    {"[TOKENS_FINAL:input=120,output=45,total=165]", true, "tokens-final", {120, 45, 165}},
    {"[TOKEN_UPDATE:120,45]", true, "token-update", {0, 0}},
    {"[TOKEN_UPDATE:input=12, output=3]", true, "token-update", {12, 0}},
    {"[TOKEN_UPDATE:input= 12,output=3]", true, "", {}},
    {"[TOKEN_UPDATE:input=-3,output=+4]", true, "token-update", {-3, 4}},
    {"[TOKEN_UPDATE:input=2147483648,output=1]", true, "", {}},
    {"[TOKEN_UPDATE:input=2147483647,output=-2147483648]",
     true,
     "token-update",
     {2147483647, -2147483647 - 1}},
    {"[TOKEN_UPDATE:input=-2147483649,output=1]", true, "", {}},
    {"[TOKEN_UPDATE:input=5,output=7,extra]", true, "token-update", {5, 7}},
    {"[TOKENS_FINAL:input=1,output=2]", true, "", {}},
    {"[TOKEN_UPDATE:", true, "", {}},
    {"[TOKEN_UPDATE:]", true, "", {}},
    {"[TOKEN_UPDATE:input=5,output=7", true, "", {}},
    {"[TOKEN_UPDATE:input=5,output=7] ", true, "", {}},
    {"[TOKEN_UPDATE:input=,output=7]", true, "", {}},
    {"[TOKEN_UPDATE:input=+,output=7]", true, "", {}},
    {"[TOKEN_UPDATE:input=-,output=7]", true, "", {}},
    {"[TOKEN_UPDATE:input=+-1,output=7]", true, "", {}},
    {"[TOKEN_UPDATE:input=1x,output=7]", true, "", {}},
    {"[TOKEN_UPDATE:input=1 ,output=7]", true, "", {}},
    {"[TOKEN_UPDATE:input=007,output=00000000002147483647]", true, "token-update", {7, 2147483647}},
    {"[TOKEN_UPDATE:output=1,input=2]", true, "token-update", {0, 0}},
    {"[TOKEN_UPDATE:,]", true, "token-update", {0, 0}},
    {"[token_update:input=5,output=7]", false, "", {}},
    {" [TOKEN_UPDATE:input=5,output=7]", false, "", {}},
    {"x[TOKENS_FINAL:input=1,output=2,total=3]", false, "", {}},
    {"[TOKEN_UPDATE", false, "", {}},
    {"plain answer", false, "", {}},
};

TEST(TokenMarkers, EveryCaseIsClassifiedAndRead) {
    for (const auto& c : k_cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(is_marker_line(c.line), c.marker);
        // No marker reads as an empty event with no counts.
        const TokenCounts read = read_marker(c.line).value_or(TokenCounts{});
        EXPECT_EQ(read.event, c.event);
        EXPECT_EQ(read.counts, c.counts);
    }
}

} // namespace
} // namespace ulvo::runner
