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

} // namespace

void follow_screen_compositing(WebKitSettings* settings, GdkScreen* screen) {
    apply_policy(settings, screen);
    // The screen outlives the settings' holder (the view lives until the process ends).
    g_signal_connect_object(screen, "composited-changed", G_CALLBACK(on_composited_changed),
                            settings, GConnectFlags{});
}

void paint_page_background(GtkWidget* window, WebKitWebView* view) {
    webkit_web_view_set_background_color(view, &k_page_background);
    auto css = GRef<GtkCssProvider>::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.get(), "* { background-color: #0a0a0c; }", -1, nullptr);
    // This widget's own style only: the menu bar keeps the theme's look.
    gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                   GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

} // namespace ulvo::shell
