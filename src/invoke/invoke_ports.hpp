// The ports of the headless runner: events become output lines, dialogs answer from the
// environment, secrets stay in memory.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/ports.hpp"

namespace ulvo::invoke {

// Serializes whole lines on standard output across threads.
class LineWriter {
  public:
    void write(const Json& line);
    // `text` is one line's JSON text, without the line feed.
    void write_text(std::string_view text);

  private:
    std::mutex m_mutex;
};

class LineWindow final : public Window {
  public:
    LineWindow(LineWriter& out, std::optional<Json> call_id)
        : m_out(out), m_call_id(std::move(call_id)) {}
    void emit(std::string_view event, const Json& payload) override;
    std::string label() const override { return "main"; }

  private:
    LineWriter& m_out;
    std::optional<Json> m_call_id; // batch mode tags events with their call
};

// Answers every dialog with ULVO_INVOKE_DIALOG_PATH, or cancels when it is unset.
class EnvironmentDialogs final : public Dialogs {
  public:
    Result<std::optional<std::string>> choose_path(const FileDialogRequest& request) override;
};

class MemoryCredentials final : public Credentials {
  public:
    Result<void> store(std::string_view account, std::string_view secret) override;
    Result<std::optional<std::string>> read(std::string_view account) override;
    Result<void> remove(std::string_view account) override;

  private:
    std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_secrets;
};

class InvokeApp final : public AppHandle {
  public:
    std::optional<std::filesystem::path> config_dir() const override;
    Dialogs& dialogs() override { return m_dialogs; }
    Credentials& credentials() override { return m_credentials; }

  private:
    EnvironmentDialogs m_dialogs;
    MemoryCredentials m_credentials;
};

} // namespace ulvo::invoke
