// Line splitting of child output: whole UTF-8 lines, chunk lines and finished-output lines.
#include <gtest/gtest.h>

#include "runner/line_reader.hpp"

namespace ulvo::runner {
namespace {

// Checks three ways of splitting child output into lines. read_all drives a LineReader through
// feed and finish and returns the lines with the overall success, which lets tests cut the input
// at awkward places. chunk_lines and output_lines take a whole text at once and differ in whether
// empty lines survive.
struct ReadOutcome {
    std::vector<std::string> lines;
    bool ok = true;
};

// Feeds the pieces in order, then ends the stream.
ReadOutcome read_all(const std::vector<std::string>& pieces) {
    LineReader reader;
    ReadOutcome outcome;
    const auto keep = [&](std::string_view line) { outcome.lines.emplace_back(line); };
    for (const auto& piece : pieces)
        outcome.ok = outcome.ok && reader.feed(piece, keep);
    outcome.ok = outcome.ok && reader.finish(keep);
    return outcome;
}

TEST(LineReader, EndsLinesAtLineFeedsAndDropsOneCarriageReturnBeforeThem) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(read_all({"a\nb\r\nc"}).lines, (Lines{"a", "b", "c"}));
    // Only one carriage return goes: "a\r\r\n" leaves "a\r".
    EXPECT_EQ(read_all({"a\r\r\n\r\n\n"}).lines, (Lines{"a\r", "", ""}));
    // Without a line feed after it, the carriage return is part of the line.
    EXPECT_EQ(read_all({"last\r"}).lines, (Lines{"last\r"}));
    EXPECT_EQ(read_all({""}).lines, Lines{});
    EXPECT_EQ(read_all({"\n"}).lines, (Lines{""}));
    // Pieces cut anywhere, even between the carriage return and its line feed.
    EXPECT_EQ(read_all({"ab", "c\r", "\nd", "", "e\n", "f"}).lines, (Lines{"abc", "de", "f"}));
    EXPECT_EQ(read_all({"한", "글\n"}).lines, (Lines{"한글"}));
    // One three-byte character is split across pieces, so UTF-8 can only be judged on the joined
    // line.
    EXPECT_EQ(read_all({"\xED\x95", "\x9C\n"}).lines, (Lines{"한"}));
}

TEST(LineReader, StopsAtTheFirstLineThatIsNotUtf8) {
    // The literal is split after \xFF because the d would otherwise be read as another hex digit.
    const ReadOutcome bad = read_all({"good\nba\xFF"
                                      "d\nnever\n"});
    EXPECT_FALSE(bad.ok);
    // Lines before the bad one have already been delivered; nothing after it is.
    EXPECT_EQ(bad.lines, std::vector<std::string>{"good"});
    EXPECT_FALSE(read_all({"fine\n", "cut \xED\x95"}).ok)
        << "a last line without line feed is checked too";
    EXPECT_EQ(k_invalid_utf8, "stream did not contain valid UTF-8");
}

TEST(ChunkLines, SplitsOneDecodedChunkIntoItsNonEmptyLines) {
    using Views = std::vector<std::string_view>;
    EXPECT_EQ(chunk_lines("a\nb"), (Views{"a", "b"}));
    EXPECT_EQ(chunk_lines("c\n"), (Views{"c"}));
    EXPECT_EQ(chunk_lines("\n\r\n\n"), Views{});
    EXPECT_EQ(chunk_lines("x\r\ny\r"), (Views{"x", "y\r"}));
    EXPECT_EQ(chunk_lines(""), Views{});
}

TEST(OutputLines, KeepsEmptyLinesBetweenOthers) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(output_lines("a\n\nb\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(output_lines("a\r\nb"), (Lines{"a", "b"}));
    EXPECT_EQ(output_lines(""), Lines{});
    // A lone line feed is one empty line here, whereas chunk_lines drops it.
    EXPECT_EQ(output_lines("\n"), (Lines{""}));
    EXPECT_EQ(output_lines("a\rb\n"), (Lines{"a\rb"}));
}

} // namespace
} // namespace ulvo::runner
