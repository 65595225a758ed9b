"""What the GUI tests share: the application under WebDriver or as a plain child, X11 helpers
(xdotool), polling with a deadline, and the page's bridge protocol."""

import json
import os
import queue
import socket
import subprocess
import sys
import threading
import time
import urllib.error
import urllib.request

APP = os.environ.get("ULVO_APP", "")
TITLE = "ULVO Vexil"


def wait_for(condition, timeout=20.0, interval=0.02, what="condition"):
    """Polls `condition` until it returns a truthy value; fails with `what` at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def xdotool(*args, check=True):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30)
    if check and done.returncode != 0:
        raise AssertionError(f"xdotool {' '.join(args)} failed: {done.stderr}")
    return done.stdout.split()


def search_windows(*criteria, timeout=20.0):
    """The windows `xdotool search` finds (none is an answer too). A window destroyed while the
    search walks the window tree fails the whole search with BadWindow, which says nothing about
    the windows searched for: such a search is made again."""
    deadline = time.monotonic() + timeout
    while True:
        done = subprocess.run(["xdotool", "search", *criteria], capture_output=True, text=True, timeout=30)
        if "BadWindow" not in done.stderr:
            return done.stdout.split()
        if time.monotonic() >= deadline:
            raise AssertionError(f"xdotool search {' '.join(criteria)} kept failing: {done.stderr}")


def visible_windows(name):
    return search_windows("--onlyvisible", "--name", f"^{name}$")


def window_named(name, timeout=30.0, interval=0.02):
    """Waits for a visible window named `name` and answers the first."""
    return wait_for(lambda: (visible_windows(name) or [None])[0], timeout=timeout, interval=interval,
                    what=f"the window {name!r}")


def process_tree(root):
    """`root` and the ids of all its descendants, from /proc."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue  # a process that has just ended
        children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def main_windows_of(pids):
    """The visible main windows of these processes. Found by title alone, the window of an instance
    that has just ended (the X server removes it a moment later) passes for the new one's."""
    return [window for pid in pids for window in
            search_windows("--onlyvisible", "--pid", str(pid), "--name", f"^{TITLE}$")]


def main_window_of(pids, **wait):
    """Waits for the first of `main_windows_of(pids)`; `wait`: wait_for's timeout and interval."""
    return wait_for(lambda: (main_windows_of(pids) or [None])[0], what="the main window", **wait)


def named_windows():
    """Visible windows that carry a name (GTK also maps unnamed helper windows)."""
    named = []
    for window in search_windows("--onlyvisible", "--name", ".*"):
        name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()
        if name:
            named.append(window)
    return named


def focus_window(window):
    # Bare Xvfb has no window manager: the keyboard follows the pointer.
    xdotool("mousemove", "--window", window, "20", "40")
    xdotool("windowfocus", "--sync", window)


def keys(*names):
    xdotool("key", "--delay", "30", *names)


class WebDriver:
    """A WebKitWebDriver process and one session on our application."""

    def __init__(self, app_args=(), binary=None):
        """`binary`: what the driver starts with --automation (default: the application)."""
        self.port = free_port()
        self.log = open(os.path.join(os.environ.get("ULVO_GUI_SESSION", "/tmp"), f"driver-{self.port}.log"), "w")
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], stdout=self.log, stderr=self.log)
        self.base = f"http://127.0.0.1:{self.port}"
        wait_for(self._ready, what="WebKitWebDriver")
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": binary or APP, "args": ["--automation", *app_args]}}}}
        self.session = self._call("POST", "/session", caps)["sessionId"]

    def _ready(self):
        try:
            return self._call("GET", "/status").get("ready", False)
        except (urllib.error.URLError, ConnectionError):
            return False

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as failure:
            raise AssertionError(f"WebDriver {method} {path}: {failure.read().decode()}") from None

    def execute(self, script, *args):
        """Runs `script` as a function body in the page; a returned promise is awaited."""
        return self._call("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})

    def find(self, css):
        found = self._call("POST", f"/session/{self.session}/element", {"using": "css selector", "value": css})
        return next(iter(found.values()))

    def click(self, css):
        self._call("POST", f"/session/{self.session}/element/{self.find(css)}/click", {})

    def type(self, css, text):
        """Types `text` into the element as key events, as a user would."""
        self._call("POST", f"/session/{self.session}/element/{self.find(css)}/value", {"text": text})

    def url(self):
        return self._call("GET", f"/session/{self.session}/url")

    def refresh(self):
        """Reloads the page and answers once the new document has loaded. A script that reloads
        the page leaves the next call to meet the unload, which the driver fails ("Callback was
        not called before the unload event")."""
        self._call("POST", f"/session/{self.session}/refresh", {})

    def alert_text(self):
        """The text of the page's alert or confirm that is open, or None (WebKit answers them
        itself under WebDriver, through these user-prompt endpoints)."""
        try:
            return self._call("GET", f"/session/{self.session}/alert/text")
        except AssertionError as failure:
            if "no such alert" in str(failure):
                return None
            raise

    def answer_alert(self, accept=True):
        self._call("POST", f"/session/{self.session}/alert/{'accept' if accept else 'dismiss'}", {})

    def main_window(self, **wait):
        """The main window of the application this driver started (through a launcher too)."""
        return wait_for(lambda: (main_windows_of(process_tree(self.driver.pid)) or [None])[0],
                        what="the main window", **wait)

    def close(self):
        """Ends the session and the driver; answers once the application's windows are gone."""
        windows = main_windows_of(process_tree(self.driver.pid))
        try:
            self._call("DELETE", f"/session/{self.session}")
        finally:
            self.driver.terminate()
            self.driver.wait(timeout=20)
            self.log.close()
        wait_for(lambda: not set(windows) & set(visible_windows(TITLE)), what="the application's window to go")


class Page:
    """The page side of the bridge, spoken exactly as web/src/shell/transport.js speaks it."""

    POST = """
        const [request] = arguments;
        const raw = await window.__ULVO_SHELL__.post(
            typeof request === 'string' ? request : JSON.stringify(request));
        return raw;
    """

    def __init__(self, driver):
        self.driver = driver
        driver.execute("window.__ulvo_got = []; window.__ulvo_started = {};")

    def post(self, request):
        """The reply, decoded: {"ok": ...} or {"err": ...}."""
        return json.loads(self.driver.execute(self.POST, request))

    def invoke(self, cmd, args=None):
        return self.post({"kind": "invoke", "cmd": cmd, "args": args or {}})

    def shell(self, op, args=None):
        return self.post({"kind": "shell", "op": op, "args": args or {}})

    def start(self, key, request):
        """Posts without waiting; `result(key)` reads the reply once it came."""
        self.driver.execute("""
            const [key, request] = arguments;
            window.__ULVO_SHELL__.post(JSON.stringify(request))
                .then((raw) => { window.__ulvo_started[key] = raw; },
                      (err) => { window.__ulvo_started[key] = JSON.stringify({rejected: String(err)}); });
        """, key, request)

    def result(self, key, timeout=30):
        raw = wait_for(lambda: self.driver.execute("return window.__ulvo_started[arguments[0]] ?? null;", key),
                       timeout=timeout, what=f"reply {key}")
        return json.loads(raw)

    def listen(self, *names):
        self.driver.execute("""
            for (const name of arguments) {
                window.__ULVO_SHELL__.listen(name, (e) => window.__ulvo_got.push([e.event, e.payload]));
            }
        """, *names)

    def events(self):
        return self.driver.execute("return window.__ulvo_got;")

    def take_events(self):
        return self.driver.execute("return window.__ulvo_got.splice(0);")


class TrayWatcher:
    """The stand-in StatusNotifier watcher (fake_watcher.py) on the session bus, and the tray menus
    of the items that register with it, read and clicked over D-Bus."""

    def __init__(self, timeout=60.0):
        self.timeout = timeout
        self.process = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "fake_watcher.py")],
                                        stdout=subprocess.PIPE, text=True)
        # The watcher says READY, then one line per item registered: read with a deadline.
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(line.split()) for line in self.process.stdout],
                         daemon=True).start()
        if self.line() != ["READY"]:
            raise AssertionError("the StatusNotifier watcher did not start")

    def line(self):
        try:
            return self.lines.get(timeout=self.timeout)
        except queue.Empty:
            raise AssertionError("the StatusNotifier watcher heard of no item") from None

    def menu_of(self, pid):
        """The labels of the tray menu that process `pid` registered, and click(label, ends_process)."""
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION)

        def call(name, path, interface, method, signature, args):
            return bus.call_sync(name, path, interface, method, GLib.Variant(signature, args), None,
                                 Gio.DBusCallFlags.NONE, 5000).unpack()

        def process_of(bus_name):
            try:
                return call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetConnectionUnixProcessID", "(s)", (bus_name,))[0]
            except GLib.Error:
                return None  # an application that has ended

        # The item this process registered (an earlier one's may come first).
        bus_name, path = self.line()
        while process_of(bus_name) != pid:
            bus_name, path = self.line()
        menu = call(bus_name, path, "org.freedesktop.DBus.Properties", "Get", "(ss)",
                    ("org.kde.StatusNotifierItem", "Menu"))[0]
        _, layout = call(bus_name, menu, "com.canonical.dbusmenu", "GetLayout", "(iias)", (0, -1, []))
        labels = {child[1].get("label"): child[0] for child in layout[2]}

        def click(label, ends_process=False):
            try:
                call(bus_name, menu, "com.canonical.dbusmenu", "Event", "(isvu)",
                     (labels[label], "clicked", GLib.Variant("i", 0), 0))
            except GLib.Error:
                # Quitting may end the process before the menu call is answered.
                if not ends_process:
                    raise

        return [label for label in labels if label], click

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=20)


class Child:
    """The application started directly (no WebDriver), for what only X11 and D-Bus observe."""

    def __init__(self, *args, env=None):
        """`env`: variables added to the application's environment."""
        self.process = subprocess.Popen([APP, *args], env=None if env is None else {**os.environ, **env})
        self.window = main_window_of([self.process.pid])

    def close(self):
        """Ends the application; answers once its window is gone."""
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=20)
        wait_for(lambda: self.window not in visible_windows(TITLE), what="the application's window to go")


def shown(driver, css):
    """Whether an element matching `css` is laid out in the page."""
    return driver.execute("""
        const e = document.querySelector(arguments[0]);
        return e !== null && e.getClientRects().length > 0;""", css)


def click_found(driver, find, *args):
    """Clicks, with WebDriver's element click (a real pointer), the element that the script
    expression `find` yields from `arguments`; answers false when it yields none. The element is
    marked first so that WebDriver can address it."""
    marked = driver.execute(f"const e = {find}; if (!e) return false;"
                            "document.querySelectorAll('[data-test-click]').forEach((n) => n.removeAttribute('data-test-click'));"
                            "e.setAttribute('data-test-click', ''); return true;", *args)
    if marked:
        driver.click("[data-test-click]")
    return marked


def sign_in_as_returning_user(driver, page, token, user):
    """A token in the keyring and the cached user, then a reload: the page starts signed in with no
    backend asked. The cached user goes first: the first start's own check may still be running, and
    a token found without a cached user is asked of the backend and, with none there, deleted."""
    driver.execute("localStorage.setItem('auth_user', arguments[0]);", json.dumps(user))
    page.shell("credential.set", {"account": "auth_token", "secret": token})
    # The first page may sign in too: the chat view counts once the reloaded page shows it.
    driver.refresh()
    wait_for(lambda: shown(driver, ".chat-view"), what="the chat view")


def open_signed_in_window(test_class, token, user):
    """A test class's window: a WebDriver session (closed with the class) whose page starts signed
    in as a returning user; sets `driver` and `page` on the class."""
    test_class.driver = WebDriver()
    test_class.addClassCleanup(test_class.driver.close)
    test_class.page = Page(test_class.driver)
    sign_in_as_returning_user(test_class.driver, test_class.page, token, user)


def window_geometry(window):
    """(x, y, width, height) of the window on the screen: its inside, without the frame a window
    manager draws around it (xdotool's position counts from the frame there)."""
    done = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, timeout=30, check=True)
    values = dict(line.strip().split(": ", 1) for line in done.stdout.splitlines() if ": " in line)
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]), int(values["Width"]),
            int(values["Height"]))


def page_top(driver, window):
    """How far below the window's top edge the page begins (the menu bar's height)."""
    return window_geometry(window)[3] - driver.execute("return window.innerHeight;")


def turn_wheel(driver, window, css, notches):
    """Turns the mouse wheel by `notches` (down when positive, up when negative) with the pointer
    over the element's centre: real X events, as a user scrolls what lies under the pointer."""
    x, y = driver.execute("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                          "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];", css)
    xdotool("mousemove", "--window", window, str(x), str(y + page_top(driver, window)))
    xdotool("click", "--repeat", str(abs(notches)), "5" if notches > 0 else "4")


class Shot:
    """The window's area of the screen as a user sees it (menus and popups above it included)."""

    def __init__(self, window):
        x, y, self.width, self.height = window_geometry(window)
        self.rgb = subprocess.run(["import", "-window", "root", "-crop", f"{self.width}x{self.height}+{x}+{y}",
                                   "-depth", "8", "rgb:-"], capture_output=True, timeout=30, check=True).stdout

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.rgb[at:at + 3])

    def differing(self, other, top=0):
        """How many pixels from row `top` down differ from `other`'s."""
        start = 3 * top * self.width
        a, b = memoryview(self.rgb)[start:], memoryview(other.rgb)[start:]
        if len(a) != len(b):
            return max(len(a), len(b)) // 3
        return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])

    def save(self, path):
        subprocess.run(["convert", "-size", f"{self.width}x{self.height}", "-depth", "8", "rgb:-", path],
                       input=self.rgb, check=True, timeout=30)


def settled_shot(window, timeout=20.0):
    """A shot once the screen has stopped changing (two shots in a row alike)."""
    last = [Shot(window)]

    def settled():
        shot = Shot(window)
        same = shot.rgb == last[0].rgb
        last[0] = shot
        return shot if same else None

    return wait_for(settled, timeout=timeout, interval=0.1, what="the screen to settle")


def screen_composited():
    """Whether the X screen has a compositing manager, as GTK applications see it."""
    done = subprocess.run(["/usr/bin/python3", "-c", "import gi; gi.require_version('Gdk', '3.0'); "
                           "from gi.repository import Gdk; print(Gdk.Screen.get_default().is_composited())"],
                          capture_output=True, text=True, timeout=30)
    return done.stdout.strip() == "True"
