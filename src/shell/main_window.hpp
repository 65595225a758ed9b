// Window "main": the GTK window with the menu bar above the web view that shows the embedded
// interface, and the Window port through which native code sends events to the page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/ports.hpp"
#include "shell/event_hub.hpp"
#include "shell/glib_handles.hpp"

namespace ulvo::shell {

struct WindowOptions {
    bool automation = false;   // WebDriver may drive this view
    bool trace = false;        // ULVO_TRACE: start-up and bridge timings on standard error
    bool page_console = false; // the page's console on standard output
};

// Where the view keeps its data and puts downloads; decided once at start.
struct ViewPlaces {
    std::filesystem::path data_dir;     // local storage
    std::filesystem::path cache_dir;    // caches
    std::filesystem::path download_dir; // downloads
};

class MainWindow final : public Window {
  public:
    // Main thread only. Builds the web context (scheme "app" serving the embedded files,
    // downloads, automation), the view with the injected event hub, and the window around
    // `menu_bar`; nothing is shown or loaded yet.
    static std::shared_ptr<MainWindow> create(GtkWidget* menu_bar, GtkAccelGroup* accelerators,
                                              const WindowOptions& options,
                                              const ViewPlaces& places);

    // Any thread. Events queued during one main-loop turn reach the page in one evaluation,
    // in the order they were emitted.
    void emit(std::string_view event, const Json& payload) override;
    std::string label() const override { return "main"; }

    // Main thread only.
    void load_start_page();
    void show();
    void set_icon(GdkPixbuf* icon);
    GtkWindow* gtk_window() const { return GTK_WINDOW(m_window); }
    WebKitWebView* view() const { return m_view; }
    WebKitUserContentManager* content_manager() const { return m_content.get(); }
    // The key that the page's posts carry (see page_key.hpp).
    const std::string& page_key() const { return m_page_key; }

    // Main thread only: the shortcut and the tray. A minimized window counts as not shown.
    bool shown() const;
    void hide();
    // `activation_token`: the desktop's permission to take the focus, where it hands one out.
    void show_and_focus(guint32 event_time, const std::string& activation_token = {});

  private:
    MainWindow() = default;

    GtkWidget* m_window = nullptr; // owned by GTK's toplevel list until the process ends
    WebKitWebView* m_view = nullptr;
    GRef<WebKitWebContext> m_context;
    GRef<WebKitUserContentManager> m_content;
    std::shared_ptr<EventHub> m_events;
    std::string m_page_key;
    WindowOptions m_options;
};

} // namespace ulvo::shell
