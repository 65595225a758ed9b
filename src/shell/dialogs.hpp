// Native dialogs: file choosers (GtkFileChooserNative) and message boxes, for the page and for
// the commands' Dialogs port.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "common/ports.hpp"
#include "shell_rules/page_host.hpp"

namespace ulvo::shell {

// Main thread only. Shows the chooser without blocking the loop; `done` runs on the main thread
// with the chosen paths (as UTF-8, invalid bytes replaced), empty when the user cancelled.
void show_file_chooser(const shell_rules::ChooserSpec& spec, GtkWindow* parent,
                       std::function<void(std::vector<std::string>)> done);

enum class BoxModality { modeless, modal };

// Main thread only. `done` runs on the main thread with true for Yes/OK. A modal box blocks the
// rest of `parent` until answered; Return takes OK, Escape cancels, as in GTK's own dialogs.
void show_message_box(GtkWindow* parent, const shell_rules::MessageSpec& spec,
                      std::function<void(bool)> done, BoxModality modality = BoxModality::modeless);

// The Dialogs port: the command's worker waits while the chooser runs on the main thread, so
// other commands keep running.
class GtkDialogs final : public Dialogs {
  public:
    // Any thread but the main thread: blocks until the user answers.
    Result<std::optional<std::string>> choose_path(const FileDialogRequest& request) override;
};

} // namespace ulvo::shell
