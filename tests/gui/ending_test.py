"""Nothing waiting is lost when the application ends. An answer reaches the page (in a hidden window
where the way of ending allows it: a hidden window paints no frame, so the page's write of the list
waits for its timer), then the application is ended at once: the tray's quit, the menu's quit,
Ctrl+Q, closing the window, SIGTERM, SIGINT, SIGHUP. The next start must find every answer in the
stored history. Run inside tests/gui/run-in-session.sh (private X server, session bus, keyring,
temporary HOME), with the backend stand-in on its fixed port."""

import json
import os
import signal
import sys
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402
from desktop_test import Openbox  # noqa: E402
from gui_test import Backend  # noqa: E402

# Deadlines of the waits below (not measurements): generous, for a machine busy with other work.
WAIT = 120
# How long the backend holds each answer back: time enough to hide the window first.
ANSWER_DELAY_MS = 2500
# Trials of each way of ending (a handful: each one starts the application).
ROUNDS = int(os.environ.get("ULVO_ENDING_ROUNDS", "3"))
USER = {"username": "ending", "email": "ending@example.com"}


def control(path, body):
    request = urllib.request.Request(f"http://127.0.0.1:{Backend.PORT}{path}", data=json.dumps(body).encode(),
                                     method="POST", headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as response:
        return json.loads(response.read())


class Start:
    """One start of the application under WebDriver, with its process and window."""

    def __init__(self):
        self.driver = h.WebDriver()
        self.page = h.Page(self.driver)
        app = os.path.realpath(h.APP)
        self.pid = h.wait_for(lambda: next((p for p in h.process_tree(self.driver.driver.pid)
                                            if os.path.realpath(f"/proc/{p}/exe") == app), None),
                              what="the application's process")
        self.window = self.driver.main_window()

    def gone(self):
        """Whether the process has ended (the driver, its parent, may not have reaped it yet)."""
        try:
            with open(f"/proc/{self.pid}/stat") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
        except OSError:
            return True

    def end_driver(self):
        """Ends the driver; the session is gone with the application already, or goes now."""
        try:
            self.driver._call("DELETE", f"/session/{self.driver.session}")
        except (AssertionError, urllib.error.URLError, ConnectionError):
            pass
        self.driver.driver.terminate()
        self.driver.driver.wait(timeout=20)
        self.driver.log.close()


class EndingKeepsWaitingAnswers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A user's environment: no rendering switches for the web view.
        for name in [n for n in os.environ if n.startswith("WEBKIT_")]:
            del os.environ[name]
        cls.backend = Backend()
        cls.addClassCleanup(cls.backend.close)
        cls.wm = Openbox()
        cls.addClassCleanup(cls.wm.close)
        cls.watcher = h.TrayWatcher(timeout=WAIT)
        cls.addClassCleanup(cls.watcher.close)

    def stored_inputs(self, start):
        raw = start.driver.execute("return localStorage.getItem('ulvo_chat_history') ?? '[]';")
        return {entry.get("input"): entry for entry in json.loads(raw)}

    # Marks when the page has the answer of its query: its response read whole. The page files the
    # exchange in the same task; what the page shows of it may come a frame or a timer later.
    WATCH_ANSWER = """
        window.__ending_answered = false;
        const fetchOfPage = window.fetch;
        window.fetch = async (...args) => {
            const response = await fetchOfPage(...args);
            if (String(args[0]).includes('/api/agent/vexil/query'))
                response.clone().text().then(() => { window.__ending_answered = true; });
            return response;
        };"""

    def answered(self, start):
        return start.driver.execute("return window.__ending_answered;")

    def send(self, start, prompt):
        start.driver.click(".sidebar-nav .nav-item:first-child")
        h.wait_for(lambda: h.shown(start.driver, ".greeting"), timeout=WAIT, what="a new conversation")
        control("/__control/fail", {"path": "/api/agent/vexil/query", "mode": "delay", "ms": ANSWER_DELAY_MS})
        start.driver.execute(self.WATCH_ANSWER)
        start.driver.type(".input-text", prompt + "\ue007")  # Enter sends

    def hide(self, start):
        h.focus_window(start.window)
        h.keys("ctrl+shift+k")
        h.wait_for(lambda: start.window not in h.visible_windows(h.TITLE), timeout=WAIT, what="the window to hide")
        h.wait_for(lambda: start.driver.execute("return document.visibilityState;") == "hidden", timeout=WAIT,
                   what="the page to be hidden")

    def test_every_way_of_ending_keeps_the_answer_that_arrived(self):
        # (way, whether the window is hidden while the answer arrives, the end made ready before the
        # answer arrives and returning what ends the application at once)
        def by_tray(start):
            _, click = self.watcher.menu_of(start.pid)
            return lambda: click("종료", ends_process=True)

        def by_signal(number):
            return lambda start: lambda: os.kill(start.pid, number)

        def by_keys(*ready, last):
            def prepare(start):
                h.focus_window(start.window)
                if ready:
                    h.keys(*ready)
                return lambda: h.keys(last)
            return prepare

        ways = [
            ("tray quit", True, by_tray),
            ("SIGTERM", True, by_signal(signal.SIGTERM)),
            ("SIGINT", True, by_signal(signal.SIGINT)),
            ("SIGHUP", True, by_signal(signal.SIGHUP)),
            ("Ctrl+Q", False, by_keys(last="ctrl+q")),
            # The product submenu's last item, "ULVO Vexil 종료", opened from the keyboard.
            ("menu quit", False, by_keys("F10", *["Down"] * 7, last="Return")),
            ("closing the window", False, by_keys(last="alt+F4")),
        ]
        trials = [(f"ending {n}-{way}", way, hidden, prepare)
                  for n in range(ROUNDS) for way, hidden, prepare in ways]
        lost = {way: 0 for way, _, _ in ways}
        waiting = None  # (prompt, way) of the trial before, checked at the next start
        for index in range(len(trials) + 1):
            start = Start()
            try:
                if index == 0:
                    h.sign_in_as_returning_user(start.driver, start.page, "tok-ending", USER)
                h.wait_for(lambda: h.shown(start.driver, ".chat-view"), timeout=WAIT, what="the chat view")
                if waiting is not None:
                    prompt, way = waiting
                    if prompt not in self.stored_inputs(start):
                        lost[way] += 1
                if index == len(trials):
                    break
                prompt, way, hidden, prepare = trials[index]
                waiting = (prompt, way)
                self.send(start, prompt)
                if hidden:
                    self.hide(start)
                self.assertFalse(self.answered(start), "the answer came before the window was ready")
                end = prepare(start)
                h.wait_for(lambda: self.answered(start), timeout=WAIT, interval=0.005, what="the answer")
                end()
                h.wait_for(start.gone, timeout=WAIT, what=f"the application to end ({way})")
            finally:
                start.end_driver()
        report = ", ".join(f"{way}: {count} of {ROUNDS} lost" for way, count in lost.items())
        print(f"[ENDING] {report}", file=sys.stderr)
        self.assertEqual(sum(lost.values()), 0, report)

    def test_a_hung_page_holds_the_end_up_only_briefly(self):
        start = Start()
        try:
            h.wait_for(lambda: h.shown(start.driver, "#root > *"), timeout=WAIT, what="the page")
            # Asked to store, the page's script thread is busy for good: it can never answer.
            start.driver.execute("window.addEventListener('ulvo-before-quit', () => { for (;;) {} });")
            os.kill(start.pid, signal.SIGTERM)
            # The application waits 1.5 s for the page's answer, and never longer.
            h.wait_for(start.gone, timeout=30, what="the application to end")
        finally:
            start.end_driver()


if __name__ == "__main__":
    unittest.main(verbosity=2)
