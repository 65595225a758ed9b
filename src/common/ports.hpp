// The ports through which the core reaches the desktop: the shell implements them with GTK,
// the headless runner and the tests with plain in-memory versions.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/result.hpp"

namespace ulvo {

// A window whose page listens to named events.
class Window {
  public:
    virtual ~Window() = default;
    // Any thread. Events emitted from one thread reach the page in the order emitted.
    virtual void emit(std::string_view event, const Json& payload) = 0;
    virtual std::string label() const = 0;
};

struct FileDialogRequest {
    enum class Kind { open_file, open_directory, save_file } kind = Kind::open_file;
    std::string title;
    std::string suggested_name; // save dialogs only
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Any thread but the main thread: blocks until the user has answered.
    // A value is the chosen path, nullopt a cancel; an error means no answer could come.
    virtual Result<std::optional<std::string>> choose_path(const FileDialogRequest& request) = 0;
};

// One secret per account name in the system's credential store.
class Credentials {
  public:
    virtual ~Credentials() = default;
    // Any thread.
    virtual Result<void> store(std::string_view account, std::string_view secret) = 0;
    virtual Result<std::optional<std::string>> read(std::string_view account) = 0;
    virtual Result<void> remove(std::string_view account) = 0;
};

class AppHandle {
  public:
    virtual ~AppHandle() = default;
    // Any thread. The per-user configuration directory, or nullopt when none can be found.
    virtual std::optional<std::filesystem::path> config_dir() const = 0;
    virtual Dialogs& dialogs() = 0;
    virtual Credentials& credentials() = 0;
};

} // namespace ulvo
