// The headless runner's ports.
#include "invoke/invoke_ports.hpp"

#include <cstdio>
#include <cstdlib>

#include "common/user_places.hpp"

namespace ulvo::invoke {

// The JSON text is built before write_text takes the lock, so threads wait only for output.
void LineWriter::write(const Json& line) { write_text(to_compact_text(line)); }

void LineWriter::write_text(std::string_view text) {
    // Held across text, line feed and flush, so that lines from different threads cannot mix.
    std::lock_guard lock(m_mutex);
    // The line feed is written on its own: appending it could copy an answer of many megabytes.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void LineWindow::emit(std::string_view event, const Json& payload) {
    Json line = Json::object();
    // An id that holds JSON null is still written, as "id": null; only an absent one leaves the
    // key out.
    if (m_call_id) line["id"] = *m_call_id;
    line["event"] = std::string(event);
    line["payload"] = payload;
    m_out.write(line);
}

Result<std::optional<std::string>> EnvironmentDialogs::choose_path(const FileDialogRequest&) {
    const char* path = std::getenv("ULVO_INVOKE_DIALOG_PATH");
    // Only an unset variable cancels; one set to nothing answers with an empty path.
    if (path == nullptr) return std::optional<std::string>{};
    return std::optional<std::string>{path};
}

Result<void> MemoryCredentials::store(std::string_view account, std::string_view secret) {
    std::lock_guard lock(m_mutex);
    m_secrets.insert_or_assign(std::string(account), std::string(secret));
    return {};
}

Result<std::optional<std::string>> MemoryCredentials::read(std::string_view account) {
    std::lock_guard lock(m_mutex);
    const auto it = m_secrets.find(account);
    if (it == m_secrets.end()) return std::optional<std::string>{};
    // A copy, so the caller's secret stays valid after the lock is released and the entry is
    // replaced or removed.
    return std::optional<std::string>{it->second};
}

Result<void> MemoryCredentials::remove(std::string_view account) {
    std::lock_guard lock(m_mutex);
    // Removing an unknown account succeeds too.
    if (const auto it = m_secrets.find(account); it != m_secrets.end()) m_secrets.erase(it);
    return {};
}

std::optional<std::filesystem::path> InvokeApp::config_dir() const {
    // The qualifier is needed: a plain config_dir would find this member instead.
    return ulvo::config_dir(UserEnvironment::from_process());
}

} // namespace ulvo::invoke
