// Loading and saving the chat history list.
#include "workspace/history.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "common/files.hpp"
#include "common/utf8.hpp"
#include "workspace/config.hpp"

namespace ulvo::workspace {
namespace {

std::filesystem::path history_path(const AppHandle& app) {
    return get_config_dir(app) / "ulvo_history.json";
}

} // namespace

Result<std::vector<ChatHistoryItem>> get_chat_history(const AppHandle& app) {
    auto text = read_text_file(history_path(app));
    if (!text) return std::vector<ChatHistoryItem>{};
    return read_list<ChatHistoryItem>(*text);
}

Result<void> save_chat(const AppHandle& app, ChatHistoryItem item) {
    const auto path = history_path(app);
    const auto lock = lock_file(path);
    std::vector<ChatHistoryItem> history;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        // Only a missing file starts an empty history: anything else would replace the
        // user's past chats with this one entry.
        auto text = read_text_file(path);
        if (!text) return Error{std::move(text).error()};
        // A blank file holds no entries to lose: it starts an empty history, as a store does.
        if (trim_unicode_whitespace(*text).empty()) text = std::string("[]");
        auto stored = read_list<ChatHistoryItem>(*text);
        if (!stored) return Error{std::move(stored).error()};
        history = std::move(*stored);
    } else if (errno != ENOENT) {
        return Error{os_error_text(errno)};
    }

    const auto same =
        std::find_if(history.begin(), history.end(),
                     [&](const ChatHistoryItem& entry) { return entry.id == item.id; });
    if (same != history.end())
        *same = std::move(item);
    else
        history.insert(history.begin(), std::move(item));
    // Past chats are the user's own words: private like the settings.
    return write_file_atomic(path, to_pretty_text(history), 0600);
}

Result<void> delete_chat_record([[maybe_unused]] const AppHandle& app,
                                [[maybe_unused]] const std::string& id) {
    return {};
}

} // namespace ulvo::workspace
