// Opening an address in the desktop's default handler.
#pragma once

#include <string_view>

#include "common/result.hpp"

namespace ulvo::shell {

// Any thread. Hands `url` to xdg-open when the shell-open rule allows it; the refusal text
// otherwise. Does not wait for the handler.
Result<void> open_external(std::string_view url);

} // namespace ulvo::shell
