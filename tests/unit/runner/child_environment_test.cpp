// Settings to child variables: the temperature's plain decimal text and each run's variables in
// order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "runner/child_environment.hpp"

namespace ulvo::runner {
namespace {

// Checks how settings turn into the environment of child runs. The first test pins the text of
// format_temperature with fixed rows, then parses those values and two extreme doubles back. The
// second feeds settings() to the four environment builders and compares whole ordered lists, so a
// variable that is added, dropped or moved fails it.
TEST(FormatTemperature, PlainDecimalWithTheFewestDigitsThatReadBack) {
    const std::pair<double, const char*> cases[] = {
        {0.7, "0.7"},
        {1.0, "1"},
        {0.0, "0"},
        {2.5, "2.5"},
        {1e-7, "0.0000001"},
        {1e21, "1000000000000000000000"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1.5, "-1.5"},
        {123456789.0, "123456789"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(format_temperature(value), expected);

    // Every text, the extremes' hundreds of digits included, is plain decimal and reads back.
    std::vector<double> values = {1.7976931348623157e308, 5e-324};
    for (const auto& c : cases)
        values.push_back(c.first);
    for (const double value : values) {
        const std::string text = format_temperature(value);
        SCOPED_TRACE(text);
        // An exponent would show up as e or E; 1e21 has to come out as 22 digits instead.
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
        // Exact equality is intended: 0.1 + 0.2 needs all 17 of its decimals, since "0.3" would
        // read back as a different double.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value);
    }
}

// Two fields are empty on purpose, so that the lists below show empty values being passed on as
// variables and not skipped.
workspace::UlvoConfig settings() {
    workspace::UlvoConfig config;
    config.apiKey = "ulvo-key";
    config.openaiKey = "";
    config.anthropicKey = "anthropic-key";
    config.moonshotKey = "moon";
    config.enableOmniControl = true;
    config.temperature = 1.0;
    config.piiScrubbingLevel = "";
    return config;
}

TEST(RunEnvironment, EachRunSetsItsVariablesInOrderEvenWhenEmpty) {
    const EnvironmentAdditions keys = {{"ULVO_AI_KEY", "ulvo-key"},
                                       {"OPENAI_API_KEY", ""},
                                       {"ANTHROPIC_API_KEY", "anthropic-key"},
                                       {"MOONSHOT_API_KEY", "moon"}};
    // The query and dev lists both begin with the same four keys and append their own entries.
    EnvironmentAdditions query = keys;
    query.insert(query.end(), {{"ULVO_OMNI", "true"}, {"ULVO_TEMP", "1"}, {"ULVO_PII_LEVEL", ""}});
    EnvironmentAdditions dev = keys;
    dev.emplace_back("PYTHONUNBUFFERED", "1");

    EXPECT_EQ(query_environment(settings()), query);
    EXPECT_EQ(chat_environment(settings()), keys);
    EXPECT_EQ(dev_environment(settings()), dev);
    EXPECT_EQ(stream_environment(settings()),
              (EnvironmentAdditions{{"ANTHROPIC_API_KEY", "anthropic-key"}, {"ULVO_TEMP", "1"}}));

    workspace::UlvoConfig off = settings();
    off.enableOmniControl = false;
    off.temperature = 0.7;
    // Indexes 4 and 5 come right after the four keys, so a further key in front would shift both.
    EXPECT_EQ(query_environment(off)[4],
              (std::pair<std::string, std::string>{"ULVO_OMNI", "false"}));
    EXPECT_EQ(query_environment(off)[5], (std::pair<std::string, std::string>{"ULVO_TEMP", "0.7"}));
}

} // namespace
} // namespace ulvo::runner
