"""A stand-in desktop portal with global shortcuts (org.freedesktop.portal.GlobalShortcuts) on the
session bus, as a Wayland desktop offers it.

    fake_portal.py [--answer bound|declined|cancelled|failed]

Prints "READY" once it owns the portal's name, then one line "BOUND <id> <trigger> <description>"
per shortcut the application asks to bind. Each line "activate <id>" on standard input is a press
of that shortcut: the portal emits Activated for it. --answer chooses the answer to BindShortcuts:
bound (default), declined (bound, but without the shortcut), cancelled (the user closed the
portal's dialog) or failed."""

import argparse
import sys
import threading
import time

from gi.repository import Gio, GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"

XML = """
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/>
      <arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""

answer = "bound"
sessions = []  # the session paths handed out
connection = None


def object_path(sender, kind, token):
    return f"{PATH}/{kind}/{sender[1:].replace('.', '_')}/{token}"


def respond(request_path, code, results):
    # As the real portal: the answer comes after the call has returned its request path.
    GLib.idle_add(lambda: connection.emit_signal(None, request_path, "org.freedesktop.portal.Request", "Response",
                                                 GLib.Variant("(ua{sv})", (code, results))) and False)


def on_call(conn, sender, path, interface, method, params, invocation):
    if method == "CreateSession":
        (options,) = params.unpack()
        request = object_path(sender, "request", options["handle_token"])
        session = object_path(sender, "session", options["session_handle_token"])
        sessions.append(session)
        invocation.return_value(GLib.Variant("(o)", (request,)))
        respond(request, 0, {"session_handle": GLib.Variant("s", session)})
    elif method == "BindShortcuts":
        session, shortcuts, _parent, options = params.unpack()
        request = object_path(sender, "request", options["handle_token"])
        for shortcut_id, info in shortcuts:
            print("BOUND", shortcut_id, info.get("preferred_trigger", ""), info.get("description", ""), flush=True)
        invocation.return_value(GLib.Variant("(o)", (request,)))
        if answer == "bound":
            bound = [(i, {"description": GLib.Variant("s", info.get("description", "")),
                          "trigger_description": GLib.Variant("s", "Ctrl+Shift+K")}) for i, info in shortcuts]
            respond(request, 0, {"shortcuts": GLib.Variant("a(sa{sv})", bound)})
        elif answer == "declined":
            respond(request, 0, {"shortcuts": GLib.Variant("a(sa{sv})", [])})
        else:
            respond(request, 1 if answer == "cancelled" else 2, {})


def on_get(conn, sender, path, interface, name):
    return GLib.Variant("u", 1) if name == "version" else None


def activate(shortcut_id):
    for session in sessions:
        connection.emit_signal(None, PATH, SHORTCUTS, "Activated",
                               GLib.Variant("(osta{sv})", (session, shortcut_id, int(time.monotonic() * 1000), {})))
    return False


def read_presses():
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2 and words[0] == "activate":
            GLib.idle_add(activate, words[1])


def on_bus(conn, name):
    global connection
    connection = conn
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    conn.register_object(PATH, info, on_call, on_get, None)


def on_name(conn, name):
    threading.Thread(target=read_presses, daemon=True).start()
    print("READY", flush=True)


def on_lost(conn, name):
    print("portal: could not own the name", file=sys.stderr, flush=True)
    sys.exit(1)


parser = argparse.ArgumentParser()
parser.add_argument("--answer", choices=["bound", "declined", "cancelled", "failed"], default="bound")
answer = parser.parse_args().answer
Gio.bus_own_name(Gio.BusType.SESSION, PORTAL, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
GLib.MainLoop().run()
