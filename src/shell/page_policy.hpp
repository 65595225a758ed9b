// What the page may ask of the desktop beyond commands, decided without GTK: the shell-open
// rule, the file-access scope and its operations, download names, and the reply envelope.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/answer.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace ulvo::shell {

// Any thread. True when `url` matches ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ with \w taken
// as ASCII (the page checks the same rule in JavaScript, where \w is ASCII too). A URL holding
// control characters is refused as well: it would reach the desktop's handler as given.
bool shell_open_allowed(std::string_view url);

// The single scope of page file access: everything strictly below $HOME/.ulvo.
class FileScope {
  public:
    explicit FileScope(std::optional<std::filesystem::path> home);

    // Any thread. The canonical path (symbolic links of the existing part resolved, "." and ".."
    // removed) when it lies inside the scope; the refusal text otherwise. Relative paths are
    // refused: the page has no working directory of its own.
    Result<std::filesystem::path> confine(std::string_view requested) const;

  private:
    std::optional<std::filesystem::path> m_home;
};

// Any thread. Runs one "fs.*" operation on a confined scope; `op` is the part after "fs.".
// Blocking: call it off the main thread.
Result<Json> run_file_operation(const FileScope& scope, std::string_view op, const Json& args);

// Any thread. Where a download with this suggested name goes in `directory`: the suggested
// name's last path component (never a path), "download" when nothing usable is left, and
// " (1)", " (2)", ... before the extension while a file of that name exists.
std::filesystem::path download_target(const std::filesystem::path& directory,
                                      std::string_view suggested);

// Any thread. Like download_target, but the name is taken at once by creating an empty file
// there, so downloads deciding at the same time never choose the same name. The error is the
// system's text.
Result<std::filesystem::path> reserve_download_target(const std::filesystem::path& directory,
                                                      std::string_view suggested);

// Any thread. The JSON text of one answer, as the page's transport reads it:
// {"ok": VALUE} or {"err": "TEXT"}.
std::string reply_text(const Result<bridge::Answer>& outcome);

} // namespace ulvo::shell
