// Emitting run events on the calling window.
#pragma once

#include <string_view>

#include "common/json.hpp"
#include "common/ports.hpp"
#include "common/result.hpp"

namespace ulvo::runner {

// Any thread. A window that cannot deliver the event throws; that becomes the error text, so
// a failed event never ends a run.
Result<void> emit_event(Window& window, std::string_view event, const Json& payload);

// As emit_event; a failure is written as the "[EMIT_ERROR] <event>: <text>" diagnostic.
void emit_or_report(Window& window, std::string_view event, const Json& payload);

} // namespace ulvo::runner
