// Event emission with its failure diagnostics.
#include "runner/events.hpp"

#include <exception>

#include "common/diagnostics.hpp"
#include "common/text_format.hpp"

namespace ulvo::runner {

// Turns whatever a window throws while emitting into a Result, and builds the reporting variant
// for callers that carry on regardless on top of it.
Result<void> emit_event(Window& window, std::string_view event, const Json& payload) {
    try {
        window.emit(event, payload);
        return {};
    } catch (const std::exception& failure) {
        return Error{failure.what()};
    } catch (...) {
        // A thrown value outside std::exception has no text to read.
        return Error{"unknown error"};
    }
}

void emit_or_report(Window& window, std::string_view event, const Json& payload) {
    if (auto emitted = emit_event(window, event, payload); !emitted)
        write_diagnostic(fill("[EMIT_ERROR] {}: {}", event, emitted.error()));
}

} // namespace ulvo::runner
