// File choosers and message boxes.
#include "shell/dialogs.hpp"

#include <algorithm>
#include <future>
#include <memory>

#include "common/utf8.hpp"
#include "shell/glib_handles.hpp"
#include "shell/main_thread.hpp"

namespace ulvo::shell {
namespace {

struct ChooserRun {
    GRef<GtkFileChooserNative> dialog;
    std::function<void(std::vector<std::string>)> done;
};

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    const GStringListPtr files(gtk_file_chooser_get_filenames(chooser));
    for (GSList* at = files.get(); at != nullptr; at = at->next) {
        paths.push_back(decode_utf8_lossy(static_cast<const char*>(at->data)));
    }
    return paths;
}

std::vector<GtkWindow*> toplevels() {
    std::vector<GtkWindow*> found;
    const GListPtr all(gtk_window_list_toplevels());
    for (GList* at = all.get(); at != nullptr; at = at->next)
        found.push_back(GTK_WINDOW(at->data));
    return found;
}

// The window frame the window manager draws around a window of ours (title bar, borders).
GdkRectangle frame_margins(GtkWindow* near) {
    GdkRectangle margins{};
    for (GtkWindow* window : near != nullptr ? std::vector<GtkWindow*>{near} : toplevels()) {
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
        if (surface == nullptr || !gdk_window_is_visible(surface)) continue;
        GdkRectangle frame{};
        gdk_window_get_frame_extents(surface, &frame);
        margins.width = frame.width - gdk_window_get_width(surface);
        margins.height = frame.height - gdk_window_get_height(surface);
        break;
    }
    return margins;
}

// Where no portal shows the chooser, GtkFileChooserNative opens a GtkFileChooserDialog sized
// from the font alone (1096x822 measured), which on a small screen puts its buttons out of
// reach. Kept within the work area of the screen it opens on, frame included. Remove once GTK
// (3.24.38 here) sizes its chooser dialog within the screen's work area itself.
void fit_on_screen(GtkWindow* chooser, GtkWindow* parent) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(chooser));
    GdkWindow* parent_surface =
        parent != nullptr ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
    GdkMonitor* monitor = parent_surface != nullptr
                              ? gdk_display_get_monitor_at_window(display, parent_surface)
                              : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    const GdkRectangle frame = frame_margins(parent);
    GdkGeometry hints{};
    hints.max_width = std::max(1, area.width - frame.width);
    hints.max_height = std::max(1, area.height - frame.height);
    gtk_window_set_geometry_hints(chooser, nullptr, &hints, GDK_HINT_MAX_SIZE);
}

// The dialog GtkFileChooserNative made for itself, if it made one (a portal shows its own).
GtkWindow* own_dialog_of_chooser(const std::vector<GtkWindow*>& before) {
    for (GtkWindow* window : toplevels()) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(window) &&
            std::find(before.begin(), before.end(), window) == before.end())
            return window;
    }
    return nullptr;
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Owned here from now on: freed after the answer went out, whatever the response.
    std::unique_ptr<ChooserRun> run(static_cast<ChooserRun*>(data));
    g_signal_handlers_disconnect_by_data(dialog, data);
    std::vector<std::string> paths;
    if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
    gtk_native_dialog_destroy(dialog);
    run->done(std::move(paths));
}

} // namespace

void show_file_chooser(const shell_rules::ChooserSpec& spec, GtkWindow* parent,
                       std::function<void(std::vector<std::string>)> done) {
    using Kind = FileDialogRequest::Kind;
    const GtkFileChooserAction action = spec.kind == Kind::save_file ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : spec.kind == Kind::open_directory
                                            ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::vector<GtkWindow*> before = toplevels();
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(spec.title.c_str(), parent, action, nullptr, nullptr);
    if (GtkWindow* dialog = own_dialog_of_chooser(before)) fit_on_screen(dialog, parent);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    if (spec.kind == Kind::save_file) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!spec.start_folder.empty())
            gtk_file_chooser_set_current_folder(chooser, spec.start_folder.c_str());
        if (!spec.suggested_name.empty())
            gtk_file_chooser_set_current_name(chooser, spec.suggested_name.c_str());
    } else {
        gtk_file_chooser_set_select_multiple(chooser, spec.multiple ? TRUE : FALSE);
        // Without a folder GTK opens on its recent files, where a folder cannot be chosen and a
        // typed path is not taken: start where a user's files are.
        gtk_file_chooser_set_current_folder(
            chooser, spec.start_folder.empty() ? g_get_home_dir() : spec.start_folder.c_str());
    }
    auto* run = new ChooserRun{GRef<GtkFileChooserNative>::adopt(native), std::move(done)};
    g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), run);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void show_message_box(GtkWindow* parent, const shell_rules::MessageSpec& spec,
                      std::function<void(bool)> done, BoxModality modality) {
    const GtkMessageType type = spec.level == "error"     ? GTK_MESSAGE_ERROR
                                : spec.level == "warning" ? GTK_MESSAGE_WARNING
                                                          : GTK_MESSAGE_INFO;
    const GtkButtonsType buttons = spec.kind == shell_rules::MessageKind::ask ? GTK_BUTTONS_YES_NO
                                   : spec.kind == shell_rules::MessageKind::confirm
                                       ? GTK_BUTTONS_OK_CANCEL
                                       : GTK_BUTTONS_OK;
    const auto flags = static_cast<GtkDialogFlags>(
        GTK_DIALOG_DESTROY_WITH_PARENT | (modality == BoxModality::modal ? GTK_DIALOG_MODAL : 0));
    GtkWidget* box = gtk_message_dialog_new(parent, flags, type, buttons, "%s", spec.text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), spec.title.c_str());
    if (modality == BoxModality::modal && spec.kind == shell_rules::MessageKind::confirm)
        gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    auto* held = new std::function<void(bool)>(std::move(done));
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
            auto* callback = static_cast<std::function<void(bool)>*>(data);
            const bool yes = response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK;
            auto answer = std::move(*callback);
            gtk_widget_destroy(GTK_WIDGET(dialog)); // frees `data` through the destroy-notify
            answer(yes);
        }),
        held,
        [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
        GConnectFlags{});
    gtk_widget_show(box);
}

Result<std::optional<std::string>> GtkDialogs::choose_path(const FileDialogRequest& request) {
    // Waiting here on the main thread would wait for ourselves.
    if (on_main_thread()) return Error{"채널 오류: a dialog cannot wait on the main thread"};
    auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = answer->get_future();
    shell_rules::ChooserSpec spec{request.kind, request.title, request.suggested_name, {}, false};
    // The command dialogs have no parent window, as on the other platforms.
    run_on_main([spec = std::move(spec), answer] {
        show_file_chooser(spec, nullptr, [answer](std::vector<std::string> paths) {
            answer->set_value(paths.empty() ? std::nullopt
                                            : std::optional<std::string>(std::move(paths.front())));
        });
    });
    return future.get();
}

} // namespace ulvo::shell
