// The engine runs of the platform's entry script: the query run and the chat and developer
// runs, which stream their output to the calling window as events.
#pragma once

#include <string>

#include "common/ports.hpp"
#include "common/result.hpp"

namespace ulvo::runner {

// Any thread but the main thread: each blocks until its child has ended.

// Emits "streaming-content" per answer line and "token-update" / "tokens-final" per marker
// line; answers the answer text, trimmed.
Result<std::string> execute_ulvo_command(const AppHandle& app, Window& window, std::string command,
                                         std::string engine);

// Emits "chat-streaming" per non-empty line; answers the collected lines, trimmed.
Result<std::string> execute_chat_command(const AppHandle& app, Window& window, std::string prompt,
                                         std::string engine);

// Emits "dev-streaming" per non-empty line of each chunk read, from a reader thread; answers
// the whole output, trimmed.
Result<std::string> execute_dev_command(const AppHandle& app, Window& window, std::string prompt,
                                        std::string engine, bool auto_approve,
                                        std::string project_path);

} // namespace ulvo::runner
