// Collected runs of platform children with both outputs decoded, as the tool commands use them.
#pragma once

#include <string>
#include <string_view>

#include "common/process.hpp"
#include "common/result.hpp"

namespace ulvo::runner {

struct DecodedRun {
    ProcessExit exit;
    std::string out; // UTF-8, invalid sequences replaced by U+FFFD
    std::string err;
};

// The error is the start failure's text.
Result<DecodedRun> run_decoded(const ProcessRequest& request);

// Unicode white space removed at both ends.
std::string trimmed(std::string_view text);

} // namespace ulvo::runner
