// How the view renders on this desktop, and the colour it shows before the page paints.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace ulvo::shell {

// The page's own background (#0a0a0c), shown by the window and the view from the first frame.
inline constexpr GdkRGBA k_page_background{10 / 255.0, 10 / 255.0, 12 / 255.0, 1.0};

// Main thread only. Accelerated compositing only while the screen has a compositing manager,
// following it when one starts or stops. Without one (bare X11), an area of the view that a
// menu, tooltip or popup covered is not repainted when it closes, and the first paint comes
// later; the software path repaints exposed areas itself.
void follow_screen_compositing(WebKitSettings* settings, GdkScreen* screen);

// Main thread only. The window's and the view's background in the page's colour (the menu bar
// keeps the theme's), so no light theme colour shows before the page's first paint.
void paint_page_background(GtkWidget* window, GtkWidget* menu_bar, WebKitWebView* view);

// Main thread only, once. The list a drop-down of the page opens is a GTK window of the web
// view's, drawn in the GTK theme's colours whatever the page's style says: it is given the
// page's dark colours, so that it reads like the box it drops from. Remove once WebKit
// (WebKitGTK 2.50 here) draws the list in the colours the page gives the box and its options.
void paint_page_drop_down_lists(GdkScreen* screen);

} // namespace ulvo::shell
