// Collected runs with decoded output.
#include "runner/child_run.hpp"

#include "common/utf8.hpp"

namespace ulvo::runner {

// A child that exits with a failure still yields a value here, so callers must test exit
// themselves before they rely on the output.
Result<DecodedRun> run_decoded(const ProcessRequest& request) {
    auto run = run_collected(request);
    if (!run) return Error{std::move(run).error()};
    return DecodedRun{run->exit, decode_utf8_lossy(run->out), decode_utf8_lossy(run->err)};
}

std::string trimmed(std::string_view text) { return std::string(trim_unicode_whitespace(text)); }

} // namespace ulvo::runner
