// What the page may ask of the desktop beyond commands, decided without GTK: the shell-open
// rule, the file-access scope, and the reply envelope.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/answer.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace ulvo::shell_rules {

// Any thread. True when `url` matches ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ with \w taken
// as ASCII (the page checks the same rule in JavaScript, where \w is ASCII too). A URL holding
// control characters is refused as well: it would reach the desktop's handler as given.
bool shell_open_allowed(std::string_view url);

// What the view does with a navigation or a new-window request.
enum class NavigationChoice {
    show,         // the view loads it: the embedded files and the page's own kinds of address
    open_outside, // the desktop's handler gets it, under the shell-open rule
    drop,         // nothing happens
};

// Any thread. The view shows only the application's scheme and the page's own about:, blob: and
// data: addresses; every other address, and every new window, goes to the desktop only when a
// user's action (a click, a key) started it: a frame or a form that navigates by itself opens
// nothing.
NavigationChoice navigation_choice(std::string_view uri, bool new_window, bool user_gesture);

// A path inside the scope, split where the scope begins: the operations open `root` and reach
// the rest one part at a time without following a link, so that a link put in place after the
// check is refused instead of followed.
struct ScopedPath {
    std::filesystem::path root;  // $HOME/.ulvo, its own links resolved
    std::filesystem::path below; // relative, at least one part, no "." or ".." and no link
    std::filesystem::path full() const { return root / below; }
};

// The single scope of page file access: everything strictly below $HOME/.ulvo.
class FileScope {
  public:
    explicit FileScope(std::optional<std::filesystem::path> home);

    // Any thread. The canonical path (symbolic links of the existing part resolved, "." and ".."
    // removed) when it lies inside the scope; the refusal text otherwise. Relative paths are
    // refused: the page has no working directory of its own.
    Result<ScopedPath> locate(std::string_view requested) const;

  private:
    std::optional<std::filesystem::path> m_home;
};

// The refusal of a path outside the scope, naming the path as the page gave it.
std::string outside_scope_text(std::string_view requested);

// Any thread. The JSON text of one answer, as the page's transport reads it:
// {"ok": VALUE} or {"err": "TEXT"}.
std::string reply_text(const Result<bridge::Answer>& outcome);

} // namespace ulvo::shell_rules
