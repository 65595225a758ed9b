// The variables the runs add to a child's inherited environment, from the settings record.
// Keys travel only this way: never on a command line, never in a diagnostic.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "workspace/config.hpp"

namespace ulvo::runner {

using EnvironmentAdditions = std::vector<std::pair<std::string, std::string>>;

// Plain decimal with the fewest digits that read back as the same value, never an exponent;
// a whole number has no decimal point (0.7 -> "0.7", 1.0 -> "1", 1e21 -> "1000000000000000000000").
std::string format_temperature(double value);

// The engine query: the four keys, then ULVO_OMNI, ULVO_TEMP, ULVO_PII_LEVEL.
EnvironmentAdditions query_environment(const workspace::UlvoConfig& config);
// The chat run: the four keys.
EnvironmentAdditions chat_environment(const workspace::UlvoConfig& config);
// The developer run: the four keys and PYTHONUNBUFFERED.
EnvironmentAdditions dev_environment(const workspace::UlvoConfig& config);
// The launcher's stream run: ANTHROPIC_API_KEY and ULVO_TEMP.
EnvironmentAdditions stream_environment(const workspace::UlvoConfig& config);

} // namespace ulvo::runner
