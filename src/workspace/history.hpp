// The chat history file, ulvo_history.json, in the application configuration directory.
#pragma once

#include <string>
#include <vector>

#include "common/ports.hpp"
#include "common/result.hpp"
#include "workspace/records.hpp"

namespace ulvo::workspace {

// Newest first. A missing or unreadable file is an empty history; text that does not parse
// answers the reader's message.
Result<std::vector<ChatHistoryItem>> get_chat_history(const AppHandle& app);

// Replaces the first entry with the item's id in place, or puts the item first. A history
// file that exists but cannot be read or parsed is left as it is and its error answered.
Result<void> save_chat(const AppHandle& app, ChatHistoryItem item);

// Answers success and changes nothing: the history keeps the entry.
Result<void> delete_chat_record(const AppHandle& app, const std::string& id);

} // namespace ulvo::workspace
