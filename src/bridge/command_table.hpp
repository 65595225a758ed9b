// The command table: one row per command, read like the product's own list. A row binds a
// name to its handler; the handler's parameter types decide how each keyed argument is
// decoded, and the context parameters (application handle, calling window) come from the call.
#pragma once

#include <span>
#include <string_view>

#include "bridge/command_call.hpp"
#include "bridge/keyed_call.hpp"

namespace ulvo::bridge {

enum class RunMode { inline_call, task };
inline constexpr RunMode inline_call = RunMode::inline_call;
inline constexpr RunMode task = RunMode::task;

// `where`: whether the command runs inline or as a task on the pool.
using CommandRow = KeyedRow<CommandCall, RunMode, 8>;

// The whole table, in the product's order.
std::span<const CommandRow> command_table();
// nullptr for a name that is not in the table (matched whole, byte for byte).
const CommandRow* find_command(std::string_view name);

template <auto Handler, class... Keys>
constexpr CommandRow row(std::string_view name, RunMode mode, Keys... keys) {
    return keyed_row<CommandRow, CommandCall, Handler>(name, mode, keys...);
}

} // namespace ulvo::bridge
