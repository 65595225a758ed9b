// The platform's image generator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "workspace/records.hpp"

namespace ulvo::runner {

// Each call runs a Python child, and failures come back as error text.
Result<Json> generate_image(std::string prompt, std::string model, std::string quality,
                            std::string style, std::string size);
// Without a limit, 50 is passed; a run that fails answers an empty list, not an error.
Result<std::vector<workspace::GeneratedImage>> get_image_history(std::optional<std::int32_t> limit);
Result<void> delete_image(std::string imageId);

} // namespace ulvo::runner
