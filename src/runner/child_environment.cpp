// Settings to child environment variables.
#include "runner/child_environment.hpp"

#include <array>
#include <charconv>

namespace ulvo::runner {
namespace {

// The shared base of three of the four sets below. A key left empty in the settings is still
// listed, with an empty value.
EnvironmentAdditions key_variables(const workspace::UlvoConfig& config) {
    return {
        {"ULVO_AI_KEY", config.apiKey},
        {"OPENAI_API_KEY", config.openaiKey},
        {"ANTHROPIC_API_KEY", config.anthropicKey},
        {"MOONSHOT_API_KEY", config.moonshotKey},
    };
}

} // namespace

std::string format_temperature(double value) {
    // The longest fixed form of a double (the smallest subnormal) needs about 330 characters.
    std::array<char, 512> buffer{};
    // The smallest subnormal gives "0." and 324 decimals, 326 characters, so the buffer cannot run
    // out and the error code is not tested.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed);
    // to_chars writes no terminating null, so the end must come from the returned pointer.
    return {buffer.data(), written.ptr};
}

EnvironmentAdditions query_environment(const workspace::UlvoConfig& config) {
    auto env = key_variables(config);
    env.emplace_back("ULVO_OMNI", config.enableOmniControl ? "true" : "false");
    env.emplace_back("ULVO_TEMP", format_temperature(config.temperature));
    env.emplace_back("ULVO_PII_LEVEL", config.piiScrubbingLevel);
    return env;
}

EnvironmentAdditions chat_environment(const workspace::UlvoConfig& config) {
    return key_variables(config);
}

EnvironmentAdditions dev_environment(const workspace::UlvoConfig& config) {
    auto env = key_variables(config);
    // Makes Python pass on its output at once; otherwise text for a pipe waits in a buffer and the
    // live stream lags.
    env.emplace_back("PYTHONUNBUFFERED", "1");
    return env;
}

// Does not start from key_variables, so the other three keys are not added for this child.
EnvironmentAdditions stream_environment(const workspace::UlvoConfig& config) {
    return {{"ANTHROPIC_API_KEY", config.anthropicKey},
            {"ULVO_TEMP", format_temperature(config.temperature)}};
}

} // namespace ulvo::runner
