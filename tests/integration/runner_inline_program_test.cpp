// Values written into inline programs reach Python exactly: a round trip through the real
// interpreter for both quote styles, and both program shapes calling the stand-in platform.
#include "integration/runner_fixture.hpp"
#include "runner/inline_program.hpp"

namespace ulvo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> tricky_texts() {
    std::string every_control;
    // Starting at 0 puts a NUL in the text; building it with push_back keeps that byte, where a
    // plain C string would end.
    for (int c = 0; c < 0x20; ++c)
        every_control.push_back(static_cast<char>(c));
    every_control.push_back('\x7f');
    return {
        "",
        "plain",
        "it's",
        "say \"hi\"",
        "'''\"\"\"",
        "back\\slash \\n \\' \\",
        "line\nbreak\r\nand\rreturn",
        every_control,
        "한글 텍스트, 日本語, emoji 😀, U+2028 \u2028 U+FEFF \ufeff, é",
        "{braces} %s $(cmd) `tick` ; rm -rf /",
        "\xFF\xFE bytes that are not UTF-8 \xED\xA0\x80 \xC3",
    };
}

// Runs a program that prints each literal's value as the hex of its bytes (surrogate escapes
// back to the bytes they stand for), one per line.
std::vector<std::string> round_trip(const std::vector<std::string>& texts, char quote) {
    std::string program = "import os\n";
    // One program covers all the texts, so the interpreter starts once and line N of its output
    // belongs to text N.
    for (const auto& text : texts)
        program += "print(os.fsencode(" + runner::python_string_literal(text, quote) + ").hex())\n";
    // UTF-8 mode makes os.fsencode use UTF-8 whatever the locale of the machine, so Korean text or
    // an emoji comes back as the bytes it was written with.
    const auto run = run_collected({"python3", {"-c", program}, {{"PYTHONUTF8", "1"}}, {}, {}});
    std::vector<std::string> values;
    // The empty list returned after a failure also makes the caller's comparison fail, so a broken
    // program cannot pass as a round trip.
    if (!run || !run->exit.success()) {
        ADD_FAILURE() << (run ? run->err : run.error());
        return values;
    }
    std::string line;
    // Hex holds no line breaks, so each newline ends exactly one value. The empty text prints a
    // bare newline and must still add an empty value, or later ones would shift.
    for (const char c : run->out) {
        if (c != '\n') {
            line.push_back(c);
            continue;
        }
        std::string bytes;
        // Two digits make one byte: "6974" becomes 0x69 and 0x74, the text "it".
        for (std::size_t i = 0; i + 1 < line.size(); i += 2)
            bytes.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
        values.push_back(bytes);
        line.clear();
    }
    return values;
}

class InlinePrograms : public test::RunnerTest {};

TEST_F(InlinePrograms, EveryTextSurvivesTheRoundTripInBothQuoteStyles) {
    const auto texts = tricky_texts();
    EXPECT_EQ(round_trip(texts, '\''), texts);
    EXPECT_EQ(round_trip(texts, '"'), texts);
}

TEST_F(InlinePrograms, BothShapesHandThePlatformFunctionsExactlyTheirValues) {
    const std::string path = "dir/it's \"a\" \\ file\n.py";
    const std::string notes = "노트\t'x'";
    const auto review = run_collected(
        {"python3",
         {"-c", runner::entry_function_program("perform_code_review", "pcr", {path, notes}, false)},
         {},
         platform.app_dir(),
         std::nullopt});
    ASSERT_TRUE(review && review->exit.success()) << (review ? review->err : review.error());
    EXPECT_TRUE(review->out.starts_with("Code review: " + path + "\n")) << review->out;

    const Json tests = Json::array({"one \"1\"", "it's failing\n", 3});
    const auto generated =
        run_collected({"python3",
                       {"-c", runner::entry_function_program("generate_and_run_tests", "grt",
                                                             {runner::JsonArgument{tests}}, true)},
                       {},
                       platform.app_dir(),
                       std::nullopt});
    ASSERT_TRUE(generated && generated->exit.success())
        << (generated ? generated->err : generated.error());
    // The total is the length of the array passed in: two texts and the number 3 make three
    // elements.
    EXPECT_EQ(Json::parse(generated->out)["total"], 3);

    set("ULVO_STANDIN_RESULT", R"({"id": "x", "status": "enabled"})");
    const std::string agent = "agent \"q\" \\ \n 'x' 😀";
    // This shape runs from the platform root, not the application directory; with -c, Python looks
    // for modules in its working directory first.
    const auto enabled =
        run_collected({"python3.12",
                       {"-c", runner::core_module_program("src.core.ecosystem", "ulvo_ecosystem",
                                                          "enable_agent", {agent})},
                       {},
                       platform.root(),
                       std::nullopt});
    ASSERT_TRUE(enabled && enabled->exit.success()) << (enabled ? enabled->err : enabled.error());
    EXPECT_EQ(Json::parse(enabled->out), Json::parse(R"({"id": "x", "status": "enabled"})"));

    const auto recorded = calls();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0]["args"], Json::array({path, notes}));
    // The whole array is one argument here, not spread into three.
    EXPECT_EQ(recorded[1]["args"], Json::array({tests}));
    EXPECT_EQ(recorded[2]["args"], Json::array({agent}));
    // An empty argv shows that the value travelled inside the program text and not as a
    // command-line argument.
    EXPECT_EQ(recorded[2]["argv"], Json::array());
}

} // namespace
} // namespace ulvo
