// The terminal command of the tools hub and the chat flow.
#include "workspace/terminal.hpp"

#include <optional>

#include "common/process.hpp"
#include "common/text_format.hpp"
#include "common/utf8.hpp"

namespace ulvo::workspace {

Result<std::string> execute_terminal_command(std::string command) {
    ProcessRequest request;
    request.program = "sh";
    request.args = {"-c", std::move(command)};
    request.input = std::nullopt;
    auto run = run_collected(request);
    if (!run) return Error{fill("실행 오류: {}", run.error())};
    std::string out = decode_utf8_lossy(run->out);
    if (run->exit.success()) return out;
    return Error{fill("{}\n{}", out, decode_utf8_lossy(run->err))};
}

} // namespace ulvo::workspace
