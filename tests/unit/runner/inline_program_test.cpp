// The exact form of Python string literals and of the two program shapes (the round trip
// through a real interpreter is in the integration tests).
#include <gtest/gtest.h>

#include "runner/inline_program.hpp"

namespace ulvo::runner {
namespace {

// Pins the Python source text the runner generates, character for character. The first test covers
// the escaping of literals under either quote character; the second covers whole programs, where
// those literals appear as call arguments. Because imports, line feeds and quoting are all
// compared, a change to a program shape has to be repeated here.
TEST(PythonStringLiteral, EscapesEverythingThatCouldEndOrChangeTheLiteral) {
    struct Case {
        std::string text;
        const char* single;
        const char* double_quoted;
    };
    const Case cases[] = {
        {"plain text", "'plain text'", "\"plain text\""},
        {"it's \"quoted\"", R"('it\'s "quoted"')", R"("it's \"quoted\"")"},
        {"back\\slash\\", R"('back\\slash\\')", R"("back\\slash\\")"},
        {"a\nb\rc\td", R"('a\nb\rc\td')", R"("a\nb\rc\td")"},
        {std::string("nul\0bell\a\x1b\x7f", 11), R"('nul\x00bell\x07\x1b\x7f')",
         R"("nul\x00bell\x07\x1b\x7f")"},
        {"한글 \u2028 😀", R"('\ud55c\uae00 \u2028 \U0001f600')",
         R"("\ud55c\uae00 \u2028 \U0001f600")"},
        {"bad \xFF\xED\x95 end", R"('bad \udcff\udced\udc95 end')",
         R"("bad \udcff\udced\udc95 end")"},
        {"", "''", "\"\""},
    };
    for (const auto& c : cases) {
        // Only the delimiting quote is escaped: the apostrophe in it's gets a backslash here but
        // not in the double-quoted form.
        EXPECT_EQ(python_string_literal(c.text, '\''), c.single);
        EXPECT_EQ(python_string_literal(c.text, '"'), c.double_quoted);
    }
}

TEST(InlinePrograms, EntryFunctionAndCoreModuleShapes) {
    EXPECT_EQ(entry_function_program("perform_code_review", "pcr",
                                     {std::string("a'b"), std::string("n")}, false),
              "\nimport sys\nsys.path.insert(0, '.')\nfrom src.cli.main import perform_code_review "
              "as pcr\n"
              "result = pcr('a\\'b', 'n')\nprint(result)\n");
    // A JSON argument travels as text inside a Python literal and is decoded by json.loads. With
    // the last parameter true the program imports json and prints the result through json.dumps.
    EXPECT_EQ(entry_function_program("execute_orchestrated_workflow", "eow",
                                     {JsonArgument{Json{{"goal", "x"}}}}, true),
              "\nimport sys\nimport json\nsys.path.insert(0, '.')\n"
              "from src.cli.main import execute_orchestrated_workflow as eow\n"
              "result = eow(json.loads('{\"goal\":\"x\"}'))\nprint(json.dumps(result))\n");
    EXPECT_EQ(core_module_program("src.core.image_generator", "image_generator",
                                  "get_generation_history", {std::int64_t{-5}}),
              "\nimport json\nimport sys\nimport os\nsys.path.insert(0, os.getcwd())\n"
              "from src.core.image_generator import image_generator\n"
              "result = image_generator.get_generation_history(-5)\nprint(json.dumps(result))\n");
    // Core module programs use double-quoted literals, unlike the entry function programs above,
    // so here the double quote is escaped.
    EXPECT_EQ(core_module_program("src.core.ecosystem", "ulvo_ecosystem", "enable_agent",
                                  {std::string("a\"b")}),
              "\nimport json\nimport sys\nimport os\nsys.path.insert(0, os.getcwd())\n"
              "from src.core.ecosystem import ulvo_ecosystem\n"
              "result = ulvo_ecosystem.enable_agent(\"a\\\"b\")\nprint(json.dumps(result))\n");
}

} // namespace
} // namespace ulvo::runner
