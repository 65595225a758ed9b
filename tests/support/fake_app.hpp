// In-memory ports for tests: a recording window and an application handle with scripted
// dialogs and an in-memory credential store.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/ports.hpp"

namespace ulvo::test {

// Keeps in memory what a command would otherwise send to a window, ask in a dialog or put in a
// credential store, so tests can script the input and inspect the effects. FakeApp owns the
// dialogs and the credentials and hands out references to them, while the window is a separate
// object. The window, dialogs and credentials each guard their data with their own mutex, because
// commands may run on a different thread from the test that reads the results.
class RecordingWindow final : public Window {
  public:
    void emit(std::string_view event, const Json& payload) override {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(std::string(event), payload);
    }
    std::string label() const override { return "main"; }
    // Returns a copy made under the lock, so the caller can walk it while further events arrive.
    std::vector<std::pair<std::string, Json>> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, Json>> m_events;
};

class ScriptedDialogs final : public Dialogs {
  public:
    // Each call takes the next scripted answer; with none left the dialog is cancelled.
    void push(Result<std::optional<std::string>> answer) {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(answer));
    }
    Result<std::optional<std::string>> choose_path(const FileDialogRequest& request) override {
        std::lock_guard lock(m_mutex);
        // Recorded before the answer is chosen, so a cancelled dialog leaves its request too.
        m_requests.push_back(request);
        // An empty optional is a success without a path, which differs from a scripted error.
        if (m_answers.empty()) return std::optional<std::string>{};
        auto answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }
    std::vector<FileDialogRequest> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

  private:
    mutable std::mutex m_mutex;
    std::deque<Result<std::optional<std::string>>> m_answers;
    std::vector<FileDialogRequest> m_requests;
};

class MemoryCredentials final : public Credentials {
  public:
    Result<void> store(std::string_view account, std::string_view secret) override {
        std::lock_guard lock(m_mutex);
        // Storing again under the same account replaces the earlier secret.
        m_secrets[std::string(account)] = secret;
        return {};
    }
    Result<std::optional<std::string>> read(std::string_view account) override {
        std::lock_guard lock(m_mutex);
        // The map is keyed by std::string with the default ordering, so a view has to be converted
        // for the lookup.
        const auto it = m_secrets.find(std::string(account));
        if (it == m_secrets.end()) return std::optional<std::string>{};
        return std::optional<std::string>{it->second};
    }
    Result<void> remove(std::string_view account) override {
        std::lock_guard lock(m_mutex);
        // Erasing an unknown account does nothing and still succeeds.
        m_secrets.erase(std::string(account));
        return {};
    }

  private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_secrets;
};

class FakeApp final : public AppHandle {
  public:
    // Passing nullopt gives an application without a configuration directory.
    explicit FakeApp(std::optional<std::filesystem::path> config_dir)
        : m_config_dir(std::move(config_dir)) {}
    std::optional<std::filesystem::path> config_dir() const override { return m_config_dir; }
    // The reference points into this object and must not outlive it.
    Dialogs& dialogs() override { return m_dialogs; }
    Credentials& credentials() override { return m_credentials; }
    ScriptedDialogs& scripted_dialogs() { return m_dialogs; }

  private:
    std::optional<std::filesystem::path> m_config_dir;
    ScriptedDialogs m_dialogs;
    MemoryCredentials m_credentials;
};

} // namespace ulvo::test
