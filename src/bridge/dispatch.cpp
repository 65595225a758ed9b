// Dispatch: name lookup, inline runs, and task runs on the pool.
#include "bridge/dispatch.hpp"

#include <memory>

#include "bridge/command_table.hpp"
#include "bridge/task_pool.hpp"
#include "common/json_nesting.hpp"
#include "common/text_format.hpp"

namespace ulvo::bridge {

void dispatch_command(CommandCall call) {
    const CommandRow* row = find_command(call.name);
    if (row == nullptr) {
        call.reply.reject(fill("command {} not found", call.name));
        return;
    }
    dispatch_row(*row, std::move(call));
}

void dispatch_row(const CommandRow& row, CommandCall call) {
    // Handlers copy and write their arguments recursively: too deep a value never reaches one.
    if (auto nesting = check_value_nesting(call.args); !nesting)
        return call.reply.reject(std::move(nesting).error());
    if (row.where == RunMode::inline_call) {
        run_guarded("command", row, call);
        return;
    }
    auto held = std::make_shared<CommandCall>(std::move(call));
    if (auto started =
            TaskPool::shared().submit([&row, held] { run_guarded("command", row, *held); });
        !started)
        held->reply.reject(fill("command {} could not start: {}", row.name, started.error()));
}

} // namespace ulvo::bridge
