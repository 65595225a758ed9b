"""The desktop around the page, as a new user meets it: the start in a Wayland session (a headless
weston beside the X server, with and without a desktop portal offering global shortcuts), the
page's size and a minimized window under a window manager (openbox), the page's alert and
confirm as the application's own dialogs, the drop-downs' contrast, Escape on each overlay, the
file choosers on a small screen, and a keyring that must be unlocked. Run inside
tests/gui/run-in-session.sh (private X server, session bus, keyring, temporary HOME)."""

import collections
import contextlib
import json
import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402
import gui_test as g  # noqa: E402

HERE = os.path.dirname(__file__)
SESSION = os.environ.get("ULVO_GUI_SESSION", os.environ["HOME"])
SHORTCUT_FAILED = "전역 단축키 등록 실패: "
SETTINGS = '[data-testid="settings-window"]'
ABOUT = '[data-testid="about-box"]'
ADD_MENU = ".add-menu"
CONFIRM = '[data-testid="confirm-box"]'
OVERLAY = '[data-testid="overlay-layer"]'
# The stored conversations that the layers are opened over; closing a layer deletes none of them.
STORED = [{"id": str(1_700_000_000_000 + n), "title": f"대화 {n}", "date": "2024. 1. 1.", "input": f"질문 {n}",
           "response": f"답 {n}", "messages": []} for n in range(3)]
# A settings row by its label, in the page.
ROW = ("[...document.querySelectorAll('.settings-row')]"
       ".find(r => r.querySelector('.settings-row-label')?.textContent === arguments[0])")


@contextlib.contextmanager
def environment(**changes):
    """os.environ with `changes` (None removes a variable) while the block runs: what the
    application, or the WebDriver that starts it, inherits."""
    saved = dict(os.environ)
    for name, value in changes.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value
    try:
        yield
    finally:
        os.environ.clear()
        os.environ.update(saved)


class Weston:
    """A headless Wayland compositor, as a desktop session runs one; `socket` is its
    WAYLAND_DISPLAY. It has no keyboard and no portal: only what a compositor offers itself."""

    def __init__(self):
        self.socket = f"wl-ulvo-{os.getpid()}"
        self.log = open(os.path.join(SESSION, "weston.log"), "w")
        self.process = subprocess.Popen(["weston", "--backend=headless-backend.so", f"--socket={self.socket}",
                                         "--idle-time=0"], stdout=self.log, stderr=self.log)
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], self.socket)
        h.wait_for(lambda: os.path.exists(path) or self.process.poll() is not None, what="weston")
        if self.process.poll() is not None:
            raise AssertionError(f"weston ended with {self.process.returncode}")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=20)
        self.log.close()


class FakePortal:
    """tests/gui/fake_portal.py: the desktop portal's global shortcuts on the session bus."""

    def __init__(self, answer="bound"):
        self.process = subprocess.Popen([sys.executable, os.path.join(HERE, "fake_portal.py"), "--answer", answer],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(line) for line in self.process.stdout], daemon=True).start()
        if self.next_line() != "READY":
            raise AssertionError("the fake portal did not start")

    def next_line(self, timeout=90):
        try:
            return self.lines.get(timeout=timeout).rstrip("\n")
        except queue.Empty:
            raise AssertionError("the fake portal said nothing more") from None

    def bound(self):
        """The next shortcut the application asked to bind: [id, trigger, description]."""
        return self.next_line().split(" ", 3)[1:]

    def press(self, shortcut_id):
        self.process.stdin.write(f"activate {shortcut_id}\n")
        self.process.stdin.flush()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=20)


class Openbox:
    """A window manager on the X server: minimize, frames and placement as on a desktop."""

    def __init__(self):
        self.output = tempfile.TemporaryFile("w+", dir=SESSION)
        self.process = subprocess.Popen(["openbox", "--sm-disable"], stdout=self.output, stderr=subprocess.STDOUT)
        try:
            h.wait_for(lambda: self.process.poll() is not None or self.managing(), timeout=60, what="openbox")
        except AssertionError:
            pass
        status = self.process.poll()
        if status is not None or not self.managing():
            # What it said tells a window manager that ended from one that hangs.
            if status is None:
                self.process.kill()
                self.process.wait(timeout=20)
            self.output.seek(0)
            state = "still running" if status is None else f"ended with status {status}"
            raise AssertionError(f"openbox did not manage the screen ({state}); it said: {self.output.read()!r}")

    @staticmethod
    def managing():
        done = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
        return "window id" in done.stdout

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=20)
        self.output.close()


class Started:
    """The application as a plain child with its standard error read as it comes."""

    def __init__(self):
        self.process = subprocess.Popen([h.APP], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.reader = threading.Thread(target=lambda: self.lines.extend(self.process.stderr), daemon=True)
        self.reader.start()

    def said(self, text):
        return any(text in line for line in self.lines)

    def ended(self, timeout=90):
        self.process.wait(timeout=timeout)
        self.reader.join(timeout=20)
        self.process.stderr.close()
        return self.process.returncode, "".join(self.lines)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.ended()


def window_name(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()


def visibility(driver):
    return driver.execute("return document.visibilityState;")


class WaylandStart(unittest.TestCase):
    """WAYLAND_DISPLAY set, as in most desktop sessions: the window starts, and the shortcut is
    registered the way the session offers."""

    @classmethod
    def setUpClass(cls):
        cls.weston = Weston()
        cls.addClassCleanup(cls.weston.close)

    def test_beside_an_x_server_the_window_runs_through_xwayland(self):
        with environment(WAYLAND_DISPLAY=self.weston.socket):
            app = h.Child()  # found on the X server
        try:
            for shown in (False, True):
                h.keys("ctrl+shift+k")
                h.wait_for(lambda: bool(h.visible_windows(h.TITLE)) == shown, what=f"the window shown={shown}")
        finally:
            app.close()

    def test_the_portal_binds_the_shortcut_and_the_window_stays_on_wayland(self):
        portal = FakePortal()
        self.addCleanup(portal.close)
        # An X server is there too: the portal is still preferred, its key works whatever has the focus.
        with environment(WAYLAND_DISPLAY=self.weston.socket):
            driver = h.WebDriver()
        self.addCleanup(driver.close)
        self.assertEqual(portal.bound(), ["toggle_main_window", "CTRL+SHIFT+k", "ULVO Vexil 보이기/숨기기"])
        self.assertEqual(h.visible_windows(h.TITLE), [])  # on the compositor, not on the X server
        self.assertEqual(visibility(driver), "visible")
        for state in ("hidden", "visible"):
            portal.press("toggle_main_window")
            h.wait_for(lambda: visibility(driver) == state, what=f"the page {state}")
        # Another shortcut of the session changes nothing: had it toggled, ours would show it again.
        portal.press("another_shortcut")
        portal.press("toggle_main_window")
        h.wait_for(lambda: visibility(driver) == "hidden", what="the page hidden by our shortcut alone")

    def test_portal_answers(self):
        for answer in ("declined", "cancelled", "failed"):
            with self.subTest(answer=answer):
                portal = FakePortal(answer)
                try:
                    with environment(WAYLAND_DISPLAY=self.weston.socket, DISPLAY=None):
                        app = Started()
                    self.assertEqual(portal.bound()[0], "toggle_main_window")
                    if answer == "failed":
                        status, err = app.ended()
                        self.assertEqual(status, 1)
                        self.assertIn(SHORTCUT_FAILED + "the desktop portal did not bind the shortcut (response 2)",
                                      err)
                    else:
                        # The user's own choice in the desktop's dialog: the application goes on.
                        h.wait_for(lambda: app.said("Ctrl+Shift+K was not bound"), what="the note on standard error")
                        self.assertIsNone(app.process.poll())
                        app.close()
                finally:
                    portal.close()

    def test_no_way_at_all_is_fatal_with_the_real_cause(self):
        with environment(WAYLAND_DISPLAY=self.weston.socket, DISPLAY=None):
            status, err = Started().ended()
        self.assertEqual(status, 1)
        self.assertIn(SHORTCUT_FAILED + "this Wayland session offers no global shortcuts", err)
        self.assertIn("DISPLAY is not set", err)
        self.assertNotIn("another application", err)


class WindowManager(unittest.TestCase):
    """Under openbox: the window's size around the page, and a minimized window."""

    @classmethod
    def setUpClass(cls):
        cls.wm = Openbox()
        cls.addClassCleanup(cls.wm.close)

    def test_the_page_is_800_by_600_below_the_menu_bar(self):
        driver = h.WebDriver()
        self.addCleanup(driver.close)
        window = driver.main_window()
        self.assertEqual(driver.execute("return [innerWidth, innerHeight];"), [800, 600])
        _, _, width, height = h.window_geometry(window)
        self.assertEqual(width, 800)
        self.assertGreater(height, 600)  # the menu bar above the page

    def test_a_minimized_window_comes_back_with_one_press(self):
        app = h.Child()
        self.addCleanup(app.close)
        h.xdotool("windowminimize", "--sync", app.window)
        h.wait_for(lambda: not h.visible_windows(h.TITLE), what="the window to be minimized")
        h.keys("ctrl+shift+k")
        h.wait_for(lambda: h.visible_windows(h.TITLE) == [app.window], what="the window back after one press")
        h.wait_for(lambda: h.xdotool("getwindowfocus", check=False) == [app.window], what="the focus")
        # Shown again, the next press hides it.
        h.keys("ctrl+shift+k")
        h.wait_for(lambda: not h.visible_windows(h.TITLE), what="the window hidden")


class ScriptDialogs(unittest.TestCase):
    """The page's confirm and alert as the application's own modal dialogs, answered with the keys.
    Without WebDriver (under it the driver answers the page's dialogs itself): a first run through
    WebDriver signs a returning user in with one conversation and takes where the rows to click
    are and how the window looks at each step; the run under test is the application alone,
    driven with the pointer and the keys."""

    CONVERSATION = {"id": "1700000000000", "title": "지울 대화", "date": "2023. 11. 14.", "input": "지울 대화",
                    "response": "답", "messages": [{"role": "user", "content": "지울 대화"},
                                                   {"role": "assistant", "content": "답"}]}
    # Pixels a caret or a hover may change between two looks at the same page.
    ALIKE = 500

    @classmethod
    def setUpClass(cls):
        cls.wm = Openbox()
        cls.addClassCleanup(cls.wm.close)
        driver = h.WebDriver()
        try:
            page = h.Page(driver)
            window = driver.main_window()
            driver.execute("localStorage.setItem('ulvo_chat_history', arguments[0]);", json.dumps([cls.CONVERSATION]))
            h.sign_in_as_returning_user(driver, page, "tok-dialogs", {"username": "kim", "email": "kim@example.com"})
            h.wait_for(lambda: h.shown(driver, ".history-item"), what="the conversation in the sidebar")
            page_top = h.window_geometry(window)[3] - driver.execute("return innerHeight;")
            cls.open_settings(window)
            h.wait_for(lambda: h.shown(driver, SETTINGS), what="the settings window")
            cls.settings_look = cls.rest(window)
            cls.data_row = cls.row_centre(driver, page_top, "데이터 제어 및 기록")
            driver.execute(f"{ROW}.setAttribute('data-test-row', '');", "데이터 제어 및 기록")
            driver.click("[data-test-row]")
            h.wait_for(lambda: h.shown(driver, '[data-page="data"]'), what="the data page")
            cls.data_look = cls.rest(window)
            cls.clear_row = cls.row_centre(driver, page_top, "모든 대화 기록 삭제")
            sidebar = driver.execute("return document.querySelector('.history-item').getBoundingClientRect().toJSON();")
            cls.history_area = (round(sidebar["left"]), page_top + round(sidebar["top"]), round(sidebar["width"]),
                                round(sidebar["height"]))
        finally:
            driver.close()

    @staticmethod
    def open_settings(window):
        h.focus_window(window)
        h.keys("ctrl+comma")

    @staticmethod
    def rest(window):
        """How the window looks once its page has come to rest."""
        return h.settled_shot(window)

    @staticmethod
    def row_centre(driver, page_top, label):
        r = driver.execute(f"return {ROW}.getBoundingClientRect().toJSON();", label)
        return round(r["left"] + r["width"] / 2), page_top + round(r["top"] + r["height"] / 2)

    def click(self, window, at):
        h.xdotool("mousemove", "--window", window, str(at[0]), str(at[1]))
        h.xdotool("click", "1")

    def dialog(self, window):
        """The box over the main window: another window of the same title, and the one with the focus."""
        return h.wait_for(lambda: next((w for w in h.visible_windows(h.TITLE) if w != window
                                        and h.xdotool("getwindowfocus", check=False) == [w]), None),
                          what="the dialog")

    def answer(self, dialog, key):
        h.keys(key)
        h.wait_for(lambda: dialog not in h.visible_windows(h.TITLE), what=f"the dialog to close on {key}")

    def history_shown(self, window):
        """Whether the sidebar still shows the conversation where the first run saw it."""
        now, x0, y0, width, height = self.rest(window), *self.history_area
        changed = sum(1 for y in range(y0, y0 + height) for x in range(x0, x0 + width)
                      if now.pixel(x, y) != self.data_look.pixel(x, y))
        return changed < 30  # its title alone is a few hundred pixels

    def test_confirm_and_alert_are_the_applications_dialogs(self):
        app = h.Child()
        self.addCleanup(app.close)
        # The menu's key counts once the page listens: press it until the settings window is there.
        h.wait_for(lambda: self.open_settings(app.window) or
                   self.rest(app.window).differing(self.settings_look) < self.ALIKE, timeout=60,
                   what="the settings window as the first run saw it")
        self.click(app.window, self.data_row)
        h.wait_for(lambda: self.rest(app.window).differing(self.data_look) < self.ALIKE, what="the data page")

        self.click(app.window, self.clear_row)
        confirm = self.dialog(app.window)
        self.assertEqual(window_name(confirm), "ULVO Vexil")
        properties = subprocess.run(["xprop", "-id", confirm, "WM_TRANSIENT_FOR", "_NET_WM_STATE"],
                                    capture_output=True, text=True).stdout
        self.assertIn(hex(int(app.window)), properties)  # over the main window
        self.assertIn("_NET_WM_STATE_MODAL", properties)
        # Escape cancels: confirm answers false, the conversation stays.
        self.answer(confirm, "Escape")
        self.assertTrue(self.history_shown(app.window))

        # Return takes OK: the list is emptied, and the alert says so (the page paints again once
        # it is answered).
        self.click(app.window, self.clear_row)
        self.answer(self.dialog(app.window), "Return")
        alert = self.dialog(app.window)
        self.assertEqual(window_name(alert), "ULVO Vexil")
        self.answer(alert, "Return")
        h.wait_for(lambda: not self.history_shown(app.window), what="the conversation gone from the sidebar")


class Choosers(g.WebDriverCase):
    """On an 800x600 screen (ULVO_GUI_SCREEN), the file and folder choosers open inside the
    screen, buttons included: on bare X, where nothing moves a window, and under a window manager,
    frame included."""

    def frame(self, window):
        """(left, right, top, bottom): the frame the window manager draws around the window."""
        done = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True, text=True)
        numbers = done.stdout.split("=")[-1].split(",")
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def settled_geometry(self, window):
        last = [None]

        def same_twice():
            now = (h.window_geometry(window), self.frame(window))
            settled, last[0] = now == last[0], now
            return now if settled else None

        return h.wait_for(same_twice, interval=0.3, what="the chooser's size to settle")

    def test_choosers_fit_the_screen(self):
        screen = [int(n) for n in subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True,
                                                 text=True).stdout.split()]
        self.assertEqual(screen, [800, 600])
        self.choosers_fit(screen, "bare X")
        wm = Openbox()
        self.addCleanup(wm.close)
        self.choosers_fit(screen, "openbox")

    def choosers_fit(self, screen, desktop):
        for name, request, title in [
            ("folder picker", {"kind": "shell", "op": "dialog.open", "args": {"directory": True}},
             "새 프로젝트 폴더 선택"),
            ("file dialog", {"kind": "invoke", "cmd": "open_file_dialog", "args": {}}, "파일 선택"),
            ("save dialog", {"kind": "invoke", "cmd": "save_file_dialog", "args": {"suggestedName": "a.txt"}},
             "파일 저장 위치 선택"),
        ]:
            with self.subTest(desktop=desktop, chooser=name):
                self.page.start(name, request)
                dialog = h.window_named(title)
                (x, y, width, height), (left, right, top, bottom) = self.settled_geometry(dialog)
                print(f"{desktop}, {name}: {width}x{height} at {x},{y}, frame {left},{right},{top},{bottom}", file=sys.stderr)
                self.assertGreaterEqual(x - left, 0)
                self.assertGreaterEqual(y - top, 0)
                self.assertLessEqual(x + width + right, screen[0])
                self.assertLessEqual(y + height + bottom, screen[1])
                h.focus_window(dialog)
                h.wait_for(lambda: h.keys("Escape") or not h.visible_windows(title), interval=0.5,
                           what=f"{name} to close")
                self.assertEqual(self.page.result(name), {"ok": None})


class KeyringDaemon:
    """The session's gnome-keyring, started again as after a restart of the desktop: with its
    password (as a log-in unlocks it) or without (the keyring is then read locked from disk, and
    only its own prompt unlocks it)."""

    PASSWORD = "ulvo-test-keyring"  # the session's keyring (run-in-session.sh)
    NAME = "org.freedesktop.secrets"

    def __init__(self):
        self.process = None
        self.log = open(os.path.join(SESSION, "keyring-again.log"), "a")

    @staticmethod
    def bus(method, *args):
        done = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                               "/org/freedesktop/DBus", "--method", f"org.freedesktop.DBus.{method}", *args],
                              capture_output=True, text=True, timeout=30)
        return done.stdout if done.returncode == 0 else None

    def running(self):
        return "true" in (self.bus("NameHasOwner", self.NAME) or "")

    def stop(self):
        """Ends the daemon that serves the keyring now (the session's first one, or ours)."""
        answer = self.bus("GetConnectionUnixProcessID", self.NAME)
        if answer is not None:
            os.kill(int(answer.strip("()\n, ").split()[-1]), signal.SIGTERM)
        h.wait_for(lambda: not self.running(), what="the keyring daemon to end")
        if self.process is not None:
            self.process.wait(timeout=20)
            self.process = None

    def restart(self, unlocked):
        self.stop()
        command = ["gnome-keyring-daemon", "--foreground", "--components=secrets"]
        self.process = subprocess.Popen(command + (["--unlock"] if unlocked else []), stdin=subprocess.PIPE,
                                        stdout=self.log, stderr=self.log, text=True)
        if unlocked:
            self.process.stdin.write(self.PASSWORD)
        self.process.stdin.close()
        h.wait_for(lambda: self.running() or self.process.poll() is not None, what="the keyring daemon")
        if not self.running():
            raise AssertionError(f"the keyring daemon ended with {self.process.returncode}")

    def close(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait(timeout=20)
        self.log.close()


def lock_in_the_running_daemon(daemon):
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets", "--object-path",
                    "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.Lock",
                    "['/org/freedesktop/secrets/collection/login']"], check=True, capture_output=True)


def read_locked_from_disk(daemon):
    daemon.restart(unlocked=False)


class Keyring(unittest.TestCase):
    """The login token and a keyring that must first be unlocked: its own prompt (the Secret
    Service's, gcr) answered and cancelled, at sign-up, at sign-in and at start; the keyring locked
    in the running daemon, and read locked from disk by a daemon started again without its
    password. Each case has its own account, keyring and application."""

    LOCKS = [("locked in the running daemon", lock_in_the_running_daemon),
             ("read locked from disk", read_locked_from_disk)]

    @classmethod
    def setUpClass(cls):
        cls.backend = g.Backend()
        cls.addClassCleanup(cls.backend.close)
        cls.daemon = KeyringDaemon()
        cls.addClassCleanup(cls.daemon.close)
        cls.accounts = 0

    def setUp(self):
        self.driver = None

    def tearDown(self):
        self.stop()

    def fresh_start(self):
        """An unlocked keyring without a token and a new account (`self.user`) for the case."""
        self.daemon.restart(unlocked=True)
        # It answers 1 when there was nothing to clear.
        subprocess.run(["secret-tool", "clear", "account", "auth_token"], timeout=30)
        self.assertEqual(g.keyring_lookup("auth_token"), "")
        type(self).accounts += 1
        n = self.accounts
        self.user = {"username": f"열쇠시험{n}", "email": f"keyring{n}@example.com", "password": f"keyring-pass-{n}"}

    def start(self):
        """The application, started as the user starts it (the one of a case that failed before
        ends first)."""
        self.stop()
        self.driver = h.WebDriver()
        # Whatever the page shows from its start on is recorded.
        self.driver.execute("""
            window.__ulvo_form_seen = document.querySelector('.auth-form') !== null;
            new MutationObserver(() => {
                if (document.querySelector('.auth-form')) window.__ulvo_form_seen = true;
            }).observe(document.body, {childList: true, subtree: true});""")

    def stop(self):
        if self.driver is not None:
            driver, self.driver = self.driver, None
            driver.close()

    def returning_user(self):
        """A signed-in user whose token the application kept in the keyring, at the next start."""
        self.fresh_start()
        answer = self.backend.sign_up(self.user)
        self.start()
        page = h.Page(self.driver)
        h.sign_in_as_returning_user(self.driver, page, answer["token"], answer["user"])
        self.assertEqual(g.keyring_lookup("auth_token"), answer["token"])
        self.stop()

    def shown(self, css):
        return h.shown(self.driver, css)

    @staticmethod
    def prompts():
        """The keyring's prompts on the screen (gcr's prompter; it also maps small helper windows,
        and a window closing between the search and its measure is no prompt)."""
        def wide(window):
            try:
                return h.window_geometry(window)[2] > 100
            except subprocess.CalledProcessError:
                return False
        return [w for w in h.search_windows("--onlyvisible", "--class", "prompter") if wide(w)]

    def prompt(self):
        return h.wait_for(lambda: next(iter(self.prompts()), None), what="the keyring's prompt")

    def answer(self, prompt, password):
        """Types the keyring's password and confirms, or cancels when `password` is None."""
        h.focus_window(prompt)
        if password is not None:
            h.xdotool("type", "--delay", "0", password)
        h.keys("Return" if password is not None else "Escape")
        h.wait_for(lambda: prompt not in self.prompts(), what="the prompt to close")

    def after_a_frame(self):
        self.driver.execute("await new Promise((r) => requestAnimationFrame(() => setTimeout(r)));")

    def fill_and_send(self, texts):
        for n, text in enumerate(texts, start=1):
            self.driver.type(f".auth-form label:nth-of-type({n}) input", text)
        self.driver.click(".auth-submit")

    def test_prompt_answered_at_sign_up_keeps_the_token(self):
        for name, lock in self.LOCKS:
            with self.subTest(name):
                self.fresh_start()
                lock(self.daemon)
                self.start()
                h.wait_for(lambda: self.shown(".auth-form"), what="the log-in form")
                self.driver.click(".auth-switch .link-button")
                h.wait_for(lambda: self.driver.execute("return document.querySelector('.auth-form h2')?.textContent;")
                           == "회원가입", what="the sign-up form")
                user = self.user
                self.fill_and_send([user["username"], user["email"], user["password"], user["password"]])
                self.answer(self.prompt(), KeyringDaemon.PASSWORD)
                h.wait_for(lambda: self.shown(".chat-view"), what="the application")
                self.after_a_frame()
                self.assertIsNone(self.driver.alert_text())
                token = g.keyring_lookup("auth_token")
                self.assertEqual(self.backend.get("/api/auth/me", token)["user"]["email"], user["email"])
                self.stop()

    def test_at_start_the_prompt_comes_before_the_form(self):
        for name, lock in self.LOCKS:
            with self.subTest(name):
                self.returning_user()
                lock(self.daemon)
                self.start()
                prompt = self.prompt()
                # Past the moment the page stops waiting for a backend that does not answer.
                h.wait_for(lambda: self.driver.execute("return performance.now();") > 2000,
                           what="two seconds of the page")
                self.assertFalse(self.shown(".auth-form") or self.shown(".chat-view"))
                self.answer(prompt, KeyringDaemon.PASSWORD)
                h.wait_for(lambda: self.shown(".chat-view"), what="the application")
                self.assertFalse(self.driver.execute("return window.__ulvo_form_seen;"))
                self.stop()

    def test_prompt_cancelled_at_start_then_at_sign_in(self):
        for name, lock in self.LOCKS:
            with self.subTest(name):
                self.returning_user()
                lock(self.daemon)
                self.start()
                self.answer(self.prompt(), None)
                # The token could not be read: the user is asked to sign in.
                h.wait_for(lambda: self.shown(".auth-form"), what="the log-in form")
                self.fill_and_send([self.user["email"], self.user["password"]])
                self.answer(self.prompt(), None)
                # Signed in for this run all the same, and told, over the application, that the
                # next start asks again.
                self.assertEqual(h.wait_for(self.driver.alert_text, what="the notice"),
                                 "로그인 정보를 키링에 저장하지 못했습니다. 이번 실행 동안은 로그인된 상태가 "
                                 "유지되지만, 다음에 시작할 때 다시 로그인해야 합니다.")
                self.driver.answer_alert()
                self.assertTrue(self.shown(".chat-view"))
                self.stop()


class OtherDisplay:
    """A second X server, as another seat or a remote desktop of the same user has: its own
    DISPLAY (and, for what runs there, its own session bus)."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten",
                                         "tcp", "-noreset"], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise AssertionError(f"the second X server did not start ({self.process.wait(timeout=20)})")
        self.display = f":{number}"

    def our_windows(self):
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{h.TITLE}$"], capture_output=True,
                              text=True, timeout=30, env={**os.environ, "DISPLAY": self.display})
        return done.stdout.split()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=20)


def second_start(command, env):
    """Starts the application again and waits for it to end: (status, standard error)."""
    app = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                           env={**os.environ, **env})
    try:
        _, err = app.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        app.kill()
        _, err = app.communicate()
        raise AssertionError(f"the second start is still running; it said: {err}") from None
    return app.returncode, err


class OneInstance(unittest.TestCase):
    """One application per user's data folder: a second start, on the same display or on another
    one with the same HOME, shows the first one's window and ends with status 0, and the first
    one's conversations stay whole; an instance that ended without a word does not stop the next."""

    CONVERSATIONS = [{"id": f"17000000000{n}", "title": f"대화 {n}", "date": "2023. 11. 14.", "input": f"질문 {n}",
                      "response": f"답 {n}", "messages": [{"role": "user", "content": f"질문 {n}"},
                                                         {"role": "assistant", "content": f"답 {n}"}]}
                     for n in range(3)]
    SHOWN = "[INSTANCE] ULVO Vexil already runs with the data folder "

    def first_with_history(self):
        driver = h.WebDriver()
        page = h.Page(driver)
        driver.execute("localStorage.setItem('ulvo_chat_history', arguments[0]);", json.dumps(self.CONVERSATIONS))
        h.sign_in_as_returning_user(driver, page, "tok-one", {"username": "kim", "email": "kim@example.com"})
        h.wait_for(lambda: driver.execute("return document.querySelectorAll('.history-item').length;") == 3,
                   what="the three conversations in the sidebar")
        return driver

    @staticmethod
    def stored_ids(driver):
        return driver.execute("return JSON.parse(localStorage.getItem('ulvo_chat_history') ?? '[]').map((c) => c.id);")

    def test_a_second_start_shows_the_first_and_ends(self):
        other = OtherDisplay()
        self.addCleanup(other.close)
        cases = [("the same display and session", [h.APP], {}),
                 ("another display and session", ["dbus-run-session", "--", h.APP], {"DISPLAY": other.display})]
        ids = [c["id"] for c in self.CONVERSATIONS]
        driver = self.first_with_history()
        try:
            window = driver.main_window()
            for name, command, env in cases:
                with self.subTest(name):
                    # Hidden (the shortcut), so that showing it is seen; shown first, should a case
                    # before have failed with it hidden.
                    if not h.visible_windows(h.TITLE):
                        h.keys("ctrl+shift+k")
                        h.wait_for(lambda: h.visible_windows(h.TITLE) == [window], what="the window")
                    h.keys("ctrl+shift+k")
                    h.wait_for(lambda: not h.visible_windows(h.TITLE), what="the window to hide")
                    status, err = second_start(command, env)
                    self.assertEqual(status, 0, err)
                    self.assertIn(self.SHOWN, err)
                    self.assertIn("its window was brought to the front.", err)
                    h.wait_for(lambda: h.visible_windows(h.TITLE) == [window], what="the first one's window")
                    h.wait_for(lambda: h.xdotool("getwindowfocus", check=False) == [window], what="the focus")
                    self.assertEqual(other.our_windows(), [])
            self.assertEqual(self.stored_ids(driver), ids)
        finally:
            driver.close()
        # And at the next start.
        again = h.WebDriver()
        self.addCleanup(again.close)
        h.wait_for(lambda: self.stored_ids(again) == ids, what="the conversations at the next start")

    def test_an_instance_that_ended_abruptly_does_not_stop_the_next(self):
        # Killed, it leaves its socket behind; the lock goes with the process.
        crashed = subprocess.Popen([h.APP])
        crashed_window = h.main_window_of([crashed.pid])
        crashed.kill()
        crashed.wait(timeout=20)
        h.wait_for(lambda: crashed_window not in h.visible_windows(h.TITLE), what="the window to go")
        app = h.Child()
        self.addCleanup(app.close)
        self.assertIsNone(app.process.poll())
        # It serves the next start in its turn.
        status, err = second_start([h.APP], {})
        self.assertEqual((status, self.SHOWN in err), (0, True), err)


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g_, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g_ + 0.0722 * b


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def text_contrast(shot, left, top, width, height):
    """The contrast of the text in the area against the area's background: the background is its
    commonest colour, the text the colour farthest from it (the core of a glyph's stroke)."""
    pixels = [shot.pixel(x, y) for y in range(top, top + height) for x in range(left, left + width)]
    background = collections.Counter(pixels).most_common(1)[0][0]
    return max(contrast(p, background) for p in pixels)


MINIMUM_CONTRAST = 4.5


class Overlays(g.WebDriverCase):
    """What opens over the page: the drop-downs read on the dark page; Escape closes what is open,
    the topmost first."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.driver.execute("localStorage.setItem('ulvo_chat_history', arguments[0]);",
                           json.dumps(STORED, ensure_ascii=False))
        h.sign_in_as_returning_user(cls.driver, cls.page, "tok-overlays", {"username": "kim", "email": "kim@example.com"})

    def shown(self, css):
        return h.shown(self.driver, css)

    def escape(self):
        h.focus_window(self.window)
        h.keys("Escape")

    def stored_titles(self):
        return self.driver.execute("return JSON.parse(localStorage.getItem('ulvo_chat_history') ?? '[]')"
                                   ".map((c) => c.title);")

    def open_confirmation(self):
        self.driver.click('[title="대화 기록 삭제"]')
        h.wait_for(lambda: self.shown(CONFIRM), what="the confirmation box")

    def open_from_add_menu(self, label, panel):
        self.open_add_menu()
        h.click_found(self.driver, "[...document.querySelectorAll('.add-menu-item')]"
                      ".find((b) => b.textContent === arguments[0])", label)
        h.wait_for(lambda: self.shown(panel), what=f"the panel of {label}")

    def open_file_picker(self):
        """The attach button opens the picker's panel and its native dialog at once; the dialog
        cancelled, the panel stays on its idle text."""
        self.driver.click('[title="파일 첨부"]')
        dialog = h.window_named("파일 선택")
        h.focus_window(dialog)
        h.wait_for(lambda: h.keys("Escape") or not h.visible_windows("파일 선택"), interval=0.5,
                   what="the file dialog to close")
        h.wait_for(lambda: self.shown(".file-picker h3"), what="the file picker's idle text")

    def open_settings(self):
        self.choose(*g.Menus.EMITTING["settings"][0])
        h.wait_for(lambda: self.shown(SETTINGS), what="the settings window")

    def open_about(self):
        self.choose(*g.Menus.EMITTING["about"][0])
        h.wait_for(lambda: self.shown(ABOUT), what="the about box")

    def open_add_menu(self):
        self.driver.click('[title="기능 추가"]')
        h.wait_for(lambda: self.shown(ADD_MENU), what="the add menu")

    def test_escape_closes_each_overlay(self):
        for name, open_it, css in [
                ("settings window", self.open_settings, SETTINGS),
                ("about box", self.open_about, ABOUT),
                ("add menu", self.open_add_menu, ADD_MENU),
                ("clear-all confirmation", self.open_confirmation, CONFIRM),
                ("tools hub", lambda: self.open_from_add_menu("보안 · 터미널 · 로그", '[data-testid="security-hub"]'),
                 OVERLAY),
                ("assistant's panel",
                 lambda: self.open_from_add_menu("Amazon Q (지능형 조수)", '[data-testid="amazon-q"]'), OVERLAY),
                ("file picker's panel", self.open_file_picker, OVERLAY)]:
            with self.subTest(overlay=name):
                open_it()
                self.escape()
                h.wait_for(lambda: not self.shown(css), what=f"the {name} to close")
                self.assertTrue(self.shown(".chat-view"))
                self.assertEqual(self.stored_titles(), [c["title"] for c in STORED])
                self.assertEqual(self.driver.execute("return document.querySelectorAll('.history-item').length;"),
                                 len(STORED))

    def test_escape_closes_the_topmost_first(self):
        assistant = lambda: self.open_from_add_menu("Amazon Q (지능형 조수)", '[data-testid="amazon-q"]')  # noqa: E731
        for (under, open_under, under_css), (over, open_over, over_css) in [
                (("settings window", self.open_settings, SETTINGS), ("about box", self.open_about, ABOUT)),
                (("assistant's panel", assistant, OVERLAY), ("confirmation", self.open_confirmation, CONFIRM))]:
            with self.subTest(under=under, over=over):
                open_under()
                open_over()
                self.escape()
                h.wait_for(lambda: not self.shown(over_css), what=f"the {over} to close")
                self.assertTrue(self.shown(under_css))
                self.escape()
                h.wait_for(lambda: not self.shown(under_css), what=f"the {under} to close")
                self.assertEqual(self.stored_titles(), [c["title"] for c in STORED])

    def test_drop_down_reads_on_the_dark_page(self):
        self.open_settings()
        mark = ("const r = [...document.querySelectorAll('.settings-row')].find("
                "e => e.querySelector('.settings-row-label')?.textContent === arguments[0]);"
                "r.setAttribute('data-test-row', '');")
        self.driver.execute(mark, "안전 및 보안 (PII)")
        self.driver.click("[data-test-row]")
        h.wait_for(lambda: self.shown(".settings-field select"), what="the PII level")
        left, top, width, height, page_height = self.driver.execute("""
            const r = document.querySelector('.settings-field select').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height, innerHeight].map(Math.round);""")
        page_top = h.window_geometry(self.window)[3] - page_height
        shot = h.settled_shot(self.window)
        # Inside the border, left of the arrow: the chosen value's text on the box.
        closed = text_contrast(shot, left + 4, page_top + top + 4, width * 3 // 5, height - 8)
        before = set(h.visible_windows(".*"))
        h.xdotool("mousemove", "--window", self.window, str(left + width // 2), str(page_top + top + height // 2))
        h.xdotool("click", "1")
        lists = h.wait_for(lambda: [w for w in set(h.visible_windows(".*")) - before if h.window_geometry(w)[2] > 100],
                           what="the drop-down's list")
        listed = h.settled_shot(lists[0])
        rows = 3  # Strict, Standard (the chosen one, highlighted), Disabled
        row_height = listed.height // rows
        row_contrasts = [text_contrast(listed, 2, n * row_height + 2, listed.width - 4, row_height - 4)
                         for n in range(rows)]
        h.keys("Escape")  # closes the list only
        h.wait_for(lambda: not set(h.visible_windows(".*")) & set(lists), what="the list to close")
        self.assertTrue(self.shown(SETTINGS))
        self.escape()
        print(f"drop-down contrast: box {closed:.2f}, list rows {', '.join(f'{c:.2f}' for c in row_contrasts)}",
              file=sys.stderr)
        self.assertGreaterEqual(closed, MINIMUM_CONTRAST)
        for n, value in enumerate(row_contrasts):
            self.assertGreaterEqual(value, MINIMUM_CONTRAST, f"row {n}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
