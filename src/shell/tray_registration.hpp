// The tray's item registered with the StatusNotifier watcher where the indicator library missed it.
#pragma once

#include <libayatana-appindicator/app-indicator.h>

namespace ulvo::shell {

// Main thread only. libayatana-appindicator 0.5 watches the watcher's name and fetches its own
// session-bus connection at the same time; when the name's owner is known first, it builds the
// watcher's proxy on a null connection ("g_dbus_proxy_new: assertion 'G_IS_DBUS_CONNECTION
// (connection)' failed"), never registers its item and never falls back, so the tray stays
// missing for the life of the process (seen on a busy machine). While a watcher owns its name and
// the indicator is not connected to it, this registers the indicator's item itself once the item
// is on the bus, as the library would have. `indicator` lives as long as the process. Remove once
// the library gives the proxy the connection its watch was given.
void keep_tray_registered(AppIndicator* indicator);

} // namespace ulvo::shell
