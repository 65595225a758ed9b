// The Amazon Q question, asked through the Python platform's AWS adapter.
#pragma once

#include <string>

#include "common/result.hpp"

namespace ulvo::runner {

// Blocking. The adapter's reply, trimmed; a child that fails after printing part of a reply is
// answered with that part.
Result<std::string> amazon_q_query(std::string question);

} // namespace ulvo::runner
