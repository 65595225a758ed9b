// What the page's shell operations act on, without GTK: the window, native dialogs, the desktop's
// URL handler, the credential store, the file scope and a place for blocking work. The shell
// implements it with GTK; tests implement it in memory.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ports.hpp"
#include "common/result.hpp"
#include "shell_rules/page_policy.hpp"

namespace ulvo::shell_rules {

struct ChooserSpec {
    FileDialogRequest::Kind kind = FileDialogRequest::Kind::open_file;
    std::string title;
    std::string suggested_name; // save: preset file name
    std::string start_folder;   // save: preset folder, when the page gave one
    bool multiple = false;
};

enum class MessageKind { message, ask, confirm };

struct MessageSpec {
    MessageKind kind = MessageKind::message;
    std::string title;
    std::string text;
    std::string level; // the page's kind: "info", "warning", "error"
};

class PageHost {
  public:
    virtual ~PageHost() = default;

    // Any thread.
    virtual Window& window() = 0;
    virtual Credentials& credentials() = 0;
    virtual const FileScope& file_scope() const = 0;
    // Measuring only (ULVO_TRACE): the operations that exist for the benchmarks.
    virtual bool tracing() const = 0;

    // Main thread only. `done` runs on the main thread with the chosen paths, empty when the
    // user cancelled.
    virtual void choose_files(const ChooserSpec& spec,
                              std::function<void(std::vector<std::string>)> done) = 0;
    // Main thread only. `done` runs on the main thread with true for Yes/OK.
    virtual void show_message(const MessageSpec& spec, std::function<void(bool)> done) = 0;
    // Main thread only. Hands `url` to the desktop's handler; the rule is checked before.
    virtual Result<void> open_outside(std::string_view url) = 0;

    // Main thread only. Runs blocking work (files, the keyring) away from the main loop; fails
    // when no worker can take it, and then `work` never runs.
    virtual Result<void> run_blocking(std::function<void()> work) = 0;
};

} // namespace ulvo::shell_rules
