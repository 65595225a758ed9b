// Rendering policy per screen and the background before the first paint.
#include "shell/rendering.hpp"

#include "shell/glib_handles.hpp"

namespace ulvo::shell {
namespace {

void apply_policy(WebKitSettings* settings, GdkScreen* screen) {
    webkit_settings_set_hardware_acceleration_policy(
        settings, gdk_screen_is_composited(screen) ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                   : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void on_composited_changed(GdkScreen* screen, gpointer settings) {
    apply_policy(WEBKIT_SETTINGS(settings), screen);
}

void style_widget(GtkWidget* widget, const char* css_text) {
    auto css = GRef<GtkCssProvider>::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.get(), css_text, -1, nullptr);
    // This widget's own style only, nothing below it.
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                   GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// WebKit's drop-down list: a window holding a scrolled tree view and nothing else; no other
// window of ours is built so (menus, tooltips, entry completions and dialogs are not). Text
// #e2e2e6 on #16161c is 13.8:1, white on the chosen row's #4a4fd0 6.3:1.
constexpr const char* k_drop_down_list_css = R"css(
window > scrolledwindow { border-color: #232328; background-color: #16161c; }
window > scrolledwindow treeview.view { background-color: #16161c; color: #e2e2e6; }
window > scrolledwindow treeview.view:selected { background-color: #4a4fd0; color: #ffffff; }
)css";

} // namespace

void follow_screen_compositing(WebKitSettings* settings, GdkScreen* screen) {
    apply_policy(settings, screen);
    // The screen outlives the settings' holder (the view lives until the process ends).
    g_signal_connect_object(screen, "composited-changed", G_CALLBACK(on_composited_changed),
                            settings, GConnectFlags{});
}

void paint_page_background(GtkWidget* window, GtkWidget* menu_bar, WebKitWebView* view) {
    webkit_web_view_set_background_color(view, &k_page_background);
    style_widget(window, "* { background-color: #0a0a0c; }");
    // The theme's menu bar draws on the window's background: it keeps the theme's own colour.
    style_widget(menu_bar, "* { background-color: @theme_bg_color; }");
}

void paint_page_drop_down_lists(GdkScreen* screen) {
    auto css = GRef<GtkCssProvider>::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.get(), k_drop_down_list_css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

} // namespace ulvo::shell
