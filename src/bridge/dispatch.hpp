// dispatch_command: the single entry of every command call the page makes.
#pragma once

#include "bridge/command_call.hpp"
#include "bridge/command_table.hpp"

namespace ulvo::bridge {

// Answers an inline command, or a name that is not in the table, before it returns; hands
// every other command to a task and returns at once. Every call gets exactly one answer.
void dispatch_command(CommandCall call);

// The step after the name was found: runs `row` inline or as a task, as the row says.
void dispatch_row(const CommandRow& row, CommandCall call);

} // namespace ulvo::bridge
