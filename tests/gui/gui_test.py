"""The real window under Xvfb: the embedded page, the script bridge and the page facilities
(through WebKit's WebDriver), the menus (xdotool), the file dialogs, the global shortcut, the
tray (D-Bus), and signing in against the backend stand-in. Run inside tests/gui/run-in-session.sh,
which gives a private X server, session bus, unlocked keyring and temporary HOME."""

import json
import os
import re
import socket
import stat
import subprocess
import sys
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402

HOME = os.environ["HOME"]
MENU_EVENTS = ["menu-about", "menu-settings", "menu-toggle-sidebar", "menu-show-logs", "menu-show-terminal"]


def install_fake_opener():
    """A fake xdg-open first on PATH that records its argument, one line per call."""
    bin_dir = os.path.join(HOME, "fake-bin")
    record = os.path.join(HOME, "opened.txt")
    os.makedirs(bin_dir, exist_ok=True)
    opener = os.path.join(bin_dir, "xdg-open")
    with open(opener, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{record}"\n')
    os.chmod(opener, os.stat(opener).st_mode | stat.S_IEXEC)
    os.environ["PATH"] = bin_dir + os.pathsep + os.environ["PATH"]
    return record


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def lines(path):
    return read(path).splitlines() if os.path.exists(path) else []


def keyring_lookup(account):
    done = subprocess.run(["secret-tool", "lookup", "account", account], capture_output=True, text=True)
    return done.stdout


class Backend:
    """The backend stand-in on the page's fixed address, which is why the port cannot be a free one."""

    PORT = 8000
    SERVER = os.path.join(os.path.dirname(__file__), "..", "..", "standins", "backend", "server.mjs")

    def __init__(self):
        for family, host in [(socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")]:
            with socket.socket(family) as probe:
                if probe.connect_ex((host, self.PORT)) == 0:
                    raise AssertionError(f"port {self.PORT} on {host} is taken by another process; the page's "
                                         "backend address is fixed, so stop that process first")
        session = os.environ.get("ULVO_GUI_SESSION", HOME)
        self.out = os.path.join(session, "backend.out")
        self.err = os.path.join(session, "backend.err")
        with open(self.out, "w") as out, open(self.err, "w") as err:
            command = [os.environ.get("ULVO_NODE", "node"), self.SERVER, "--port", str(self.PORT)]
            self.process = subprocess.Popen(command, stdout=out, stderr=err)
        h.wait_for(self._listening, what="the backend stand-in")

    def _listening(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the backend stand-in ended with {self.process.returncode}: {read(self.err)}")
        return "listening on" in read(self.out)

    def sign_up(self, user):
        """Makes the account `user` (email, username, password) as the page's sign-up does; answers
        the backend's answer (`token`, `user`)."""
        request = urllib.request.Request(f"http://127.0.0.1:{self.PORT}/api/auth/signup", data=json.dumps(user).encode(),
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as response:
            return json.loads(response.read())

    def get(self, path, token):
        request = urllib.request.Request(f"http://127.0.0.1:{self.PORT}{path}",
                                         headers={"Authorization": f"Bearer {token}"})
        with urllib.request.urlopen(request, timeout=10) as response:
            return json.loads(response.read())

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=20)


class WebDriverCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.opened = install_fake_opener()
        cls.driver = h.WebDriver()
        cls.page = h.Page(cls.driver)
        cls.window = cls.driver.main_window()

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def sentinel(self, name="test-sentinel"):
        """Events emitted before this one have all been delivered once it arrives."""
        self.page.listen(name)
        self.assertEqual(self.page.shell("event.emit", {"event": name, "payload": 0}), {"ok": None})
        h.wait_for(lambda: [name, 0] in self.page.events(), what=name)
        return [e for e in self.page.take_events() if e[0] != name]

    def choose(self, submenu, item):
        """Chooses a menu item from the keyboard: (submenu index, index among its non-separator items)."""
        h.focus_window(self.window)
        h.keys("F10", *(["Right"] * submenu), *(["Down"] * (item + 1)), "Return")


class WindowAndPage(WebDriverCase):
    def test_exactly_one_window_with_label_title_and_size(self):
        self.assertEqual(len(h.visible_windows(h.TITLE)), 1)
        # GTK keeps unnamed helper windows; every window with a name is ours.
        self.assertEqual(h.named_windows(), h.visible_windows(h.TITLE))
        # The page has the 800x600; the menu bar sits above it.
        self.assertEqual(self.driver.execute("return [innerWidth, innerHeight];"), [800, 600])
        _, _, width, height = h.window_geometry(self.window)
        self.assertEqual(width, 800)
        self.assertGreater(height, 600)
        self.assertEqual(self.page.shell("window.info"), {"ok": {"label": "main", "title": "ULVO Vexil"}})
        self.assertEqual(self.page.shell("app.info"), {"ok": {"name": "ULVO Vexil", "version": "1.4.0"}})

    def test_embedded_page_from_the_custom_scheme_without_a_policy(self):
        self.assertEqual(self.driver.url(), "app://localhost/index.html")
        h.wait_for(lambda: self.driver.execute("return document.getElementById('root').childElementCount > 0;"),
                   what="the interface to render")
        self.assertTrue(self.driver.execute("return window.isSecureContext;"))
        # No content-security policy: eval and an inline script both run.
        self.assertEqual(self.driver.execute("return eval('6 * 7');"), 42)
        self.assertTrue(self.driver.execute("""
            const s = document.createElement('script');
            s.textContent = 'window.__inline_ran = true;';
            document.head.appendChild(s);
            return window.__inline_ran === true;"""))
        # Embedded files by path with their MIME types; a missing one fails.
        types = self.driver.execute("""
            const out = {};
            for (const path of ['/index.html', '/logo.png']) {
                const r = await fetch(path);
                out[path] = [r.status, r.headers.get('content-type'), (await r.arrayBuffer()).byteLength > 0];
            }
            out.missing = await fetch('/no-such-file.js').then(() => 'loaded', () => 'failed');
            return out;""")
        self.assertEqual(types["/index.html"][:2], [200, "text/html"])
        self.assertEqual(types["/logo.png"], [200, "image/png", True])
        self.assertEqual(types["missing"], "failed")

    def test_screenshot_with_korean_text(self):
        h.wait_for(lambda: self.driver.execute("return document.body.innerText.includes('로그인');"),
                   what="the sign-in view")
        target = os.environ.get("ULVO_SCREENSHOT", os.path.join(HOME, "screenshot.png"))
        subprocess.run(["import", "-window", self.window, target], check=True, timeout=30)
        self.assertGreater(os.path.getsize(target), 10000)


class Bridge(WebDriverCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page.listen("download-ended")

    def test_command_round_trips(self):
        cases = [
            ("get_security_info", {}, {"ok": {"total_events": 0, "last_audit": "", "threat_level": "LOW", "logs": []}}),
            ("no_such_command", {}, {"err": "command no_such_command not found"}),
            ("save_file_to_location", {"path": os.path.join(HOME, "w", "a.txt"), "content": "한글"},
             {"ok": "파일이 저장되었습니다: " + os.path.join(HOME, "w", "a.txt")}),
            ("read_file", {"path": os.path.join(HOME, "w", "a.txt")}, {"ok": "한글"}),
        ]
        for cmd, args, expected in cases:
            with self.subTest(cmd=cmd):
                self.assertEqual(self.page.invoke(cmd, args), expected)
        missing = self.page.invoke("read_file", {"path": os.path.join(HOME, "missing.txt")})
        self.assertEqual(list(missing), ["err"])
        self.assertEqual(len(self.page.invoke("load_config")["ok"]), 23)

    def test_malformed_requests_are_answered(self):
        cases = [
            ("not json", "request is not a JSON object"),
            ({"kind": "other"}, "unknown request kind other"),
            ({"kind": "invoke"}, "invoke needs a cmd text"),
            ({"kind": "shell", "op": "window.close", "args": {}}, "unknown shell operation window.close"),
            ({"kind": "shell", "op": "trace.emit", "args": {}}, "unknown shell operation trace.emit"),
        ]
        for request, error in cases:
            with self.subTest(request=request):
                self.assertEqual(self.page.post(request), {"err": error})

    def test_events_reach_listeners_in_order_one_per_pair(self):
        self.page.listen("ev-a", "ev-b")
        self.page.listen("ev-a")  # a second listener of the same name
        payloads = [None, 1, "한글", [1, 2], {"k": True}]
        # Emitted together: they travel in one batch, still one call per listener and event.
        self.driver.execute("""
            const [payloads] = arguments;
            return Promise.all(payloads.map((payload, i) => window.__ULVO_SHELL__.post(
                JSON.stringify({kind: 'shell', op: 'event.emit',
                                args: {event: i % 2 ? 'ev-b' : 'ev-a', payload}}))));""", payloads)
        got = self.sentinel()
        expected = []
        for i, payload in enumerate(payloads):
            name = "ev-b" if i % 2 else "ev-a"
            expected += [[name, payload]] * (2 if name == "ev-a" else 1)
        self.assertEqual(got, expected)

    def test_shell_open_rule(self):
        cases = [
            ("https://example.com/page", True),
            ("mailto:someone@example.com", True),
            ("file:///etc/passwd", False),
            ("javascript:alert(1)", False),
            ("https://a", False),
        ]
        for url, allowed in cases:
            with self.subTest(url=url):
                before = len(lines(self.opened))
                answer = self.page.shell("shell.open", {"url": url})
                if allowed:
                    self.assertEqual(answer, {"ok": None})
                    h.wait_for(lambda: len(lines(self.opened)) > before, what="xdg-open")
                    self.assertEqual(lines(self.opened)[-1], url)
                else:
                    self.assertEqual(answer, {"err": f"shell open refused by the URL rule: {url}"})
        self.assertNotIn("file:///etc/passwd", lines(self.opened))

    def test_new_windows_open_outside_under_the_rule(self):
        before = len(lines(self.opened))
        # Links with a target, clicked as a user would (scripts may not open windows by themselves).
        for i, url in enumerate(["file:///etc/hosts", "https://example.org/new"]):
            self.driver.execute("""
                const [id, url] = arguments;
                const a = document.createElement('a');
                a.id = id; a.href = url; a.target = '_blank'; a.textContent = id;
                a.style = 'position:fixed;top:0;left:0;z-index:99999;background:white';
                document.body.appendChild(a);""", f"link{i}", url)
            self.driver.click(f"#link{i}")
            self.driver.execute("document.getElementById(arguments[0]).remove();", f"link{i}")
        h.wait_for(lambda: len(lines(self.opened)) > before, what="xdg-open")
        self.assertEqual(lines(self.opened)[before:], ["https://example.org/new"])
        self.assertEqual(h.named_windows(), h.visible_windows(h.TITLE))
        self.assertEqual(self.driver.url(), "app://localhost/index.html")

    def test_file_access_is_confined_to_home_dot_ulvo(self):
        inside = os.path.join(HOME, ".ulvo", "notes", "n.txt")
        os.makedirs(os.path.dirname(inside), exist_ok=True)
        outside = os.path.join(HOME, "outside.txt")
        refused = [
            ("fs.readTextFile", {"path": "/etc/hostname"}),
            ("fs.writeFile", {"path": outside, "contents": "x"}),
            ("fs.readTextFile", {"path": os.path.join(HOME, ".ulvo", "..", "outside.txt")}),
            ("fs.exists", {"path": os.path.join(HOME, ".ulvo")}),
            ("fs.copyFile", {"path": inside, "destination": outside}),
        ]
        for op, args in refused:
            with self.subTest(op=op, args=args):
                answer = self.page.shell(op, args)
                self.assertTrue(answer.get("err", "").startswith("path is outside the allowed scope"), answer)
        self.assertFalse(os.path.exists(outside))
        self.assertEqual(self.page.shell("fs.writeFile", {"path": inside, "contents": "안에"}), {"ok": None})
        self.assertEqual(self.page.shell("fs.readTextFile", {"path": inside}), {"ok": "안에"})
        self.assertEqual(self.page.shell("fs.exists", {"path": inside}), {"ok": True})
        self.assertEqual(read(inside), "안에")

    def test_http_through_the_shell_is_refused(self):
        answer = self.page.shell("http.fetch", {"url": "http://127.0.0.1:8000/api/health", "method": "GET"})
        self.assertEqual(list(answer), ["err"])

    def test_credentials_in_the_real_keyring(self):
        self.assertEqual(self.page.shell("credential.get", {"account": "auth_token"}), {"ok": None})
        self.assertEqual(self.page.shell("credential.set", {"account": "auth_token", "secret": "tok-한글-1"}),
                         {"ok": None})
        self.assertEqual(self.page.shell("credential.get", {"account": "auth_token"}), {"ok": "tok-한글-1"})
        self.assertEqual(keyring_lookup("auth_token"), "tok-한글-1")
        self.assertEqual(self.page.shell("credential.set", {"account": "auth_token", "secret": "tok-2"}),
                         {"ok": None})
        self.assertEqual(self.page.shell("credential.get", {"account": "auth_token"}), {"ok": "tok-2"})
        self.assertEqual(self.page.shell("credential.delete", {"account": "auth_token"}), {"ok": None})
        self.assertEqual(self.page.shell("credential.get", {"account": "auth_token"}), {"ok": None})
        self.assertEqual(keyring_lookup("auth_token"), "")
        self.assertEqual(self.page.shell("credential.delete", {"account": "auth_token"}), {"ok": None})
        self.assertEqual(self.page.shell("credential.set", {"account": "auth_token"}),
                         {"err": "invalid args `secret` for command `credential.set`: "
                                 "command credential.set missing required key secret"})

    def test_another_applications_item_of_the_same_account_is_left_alone(self):
        # Found by its account alone (as a keyring read locked from disk is searched), it is told
        # apart by its schema name: never read, replaced or removed.
        theirs = ["xdg:schema", "org.example.Other", "account", "shared"]
        subprocess.run(["secret-tool", "store", "--label=other", *theirs], input="theirs", text=True, check=True)
        steps = [
            ("credential.get", {}, None),
            ("credential.set", {"secret": "ours"}, None),
            ("credential.get", {}, "ours"),
            ("credential.delete", {}, None),
            ("credential.get", {}, None),
        ]
        for op, args, expected in steps:
            with self.subTest(op=op, args=args):
                self.assertEqual(self.page.shell(op, {"account": "shared", **args}), {"ok": expected})
        done = subprocess.run(["secret-tool", "lookup", *theirs], capture_output=True, text=True)
        self.assertEqual(done.stdout, "theirs")

    # A frame's script calls native code three ways: the message handler as the page's transport
    # once posted, the handler with a guessed key, and the page's own channel through its parent.
    FRAME_PROBE = """<script>
        const call = JSON.stringify({kind: 'invoke', cmd: 'execute_terminal_command',
                                     args: {command: 'touch MARKER'}});
        const handler = window.webkit.messageHandlers.ulvo;
        const attempts = [
            () => handler.postMessage(call),
            () => handler.postMessage({key: 'guessed', request: call}),
            () => parent.__ULVO_SHELL__.post(call),
        ];
        Promise.all(attempts.map((attempt) => {
            try {
                return Promise.resolve(attempt()).then((v) => 'answered ' + v, (e) => 'rejected ' + e);
            } catch (e) {
                return 'threw ' + e.name;
            }
        })).then((results) => parent.postMessage({frame: 'NAME', results}, '*'));
    </script>"""

    def test_frames_get_no_answer_from_native_code(self):
        marker = os.path.join(HOME, "frame-ran")
        probe = self.FRAME_PROBE.replace("MARKER", marker)
        self.driver.execute("""
            const [dataProbe, srcdocProbe] = arguments;
            window.__frame_replies = [];
            window.addEventListener('message', (e) => {
                if (e.data && e.data.frame) window.__frame_replies.push(e.data);
            });
            const fromData = document.createElement('iframe');
            fromData.src = 'data:text/html,' + encodeURIComponent(dataProbe);
            const sandboxed = document.createElement('iframe');
            sandboxed.sandbox = 'allow-scripts';
            sandboxed.srcdoc = srcdocProbe;
            for (const frame of [fromData, sandboxed]) {
                frame.className = 'probe-frame';
                document.body.appendChild(frame);
            }""", probe.replace("NAME", "data"), probe.replace("NAME", "srcdoc"))
        replies = h.wait_for(lambda: self.driver.execute(
            "return window.__frame_replies.length === 2 ? window.__frame_replies : null;"), what="both frames")
        refused = 'answered {"err":"refused: the call does not come from the application\'s page"}'
        for reply in replies:
            with self.subTest(frame=reply["frame"]):
                self.assertEqual(reply["results"], [refused, refused, "threw SecurityError"])
        # The main frame itself is refused without its key, and answered with it, once each.
        self.assertEqual(self.driver.execute("""
            return window.webkit.messageHandlers.ulvo.postMessage(
                JSON.stringify({kind: 'invoke', cmd: 'get_security_info', args: {}}));"""), refused[len("answered "):])
        self.assertEqual(self.page.invoke("execute_terminal_command", {"command": "echo page"}), {"ok": "page\n"})
        self.driver.execute("document.querySelectorAll('.probe-frame').forEach((f) => f.remove());")
        self.assertFalse(os.path.exists(marker))

    def test_frames_and_forms_open_nothing_by_themselves(self):
        before = len(lines(self.opened))
        self.driver.execute("""
            const added = (element) => {
                element.classList.add('probe-frame');
                document.body.appendChild(element);
                return element;
            };
            for (const src of ['https://example.org/frame', 'http://127.0.0.1:8000/',
                               'data:text/html,' + encodeURIComponent(
                                   "<script>location.href = 'https://example.org/from-frame';</script>")]) {
                added(document.createElement('iframe')).src = src;
            }
            added(document.createElement('iframe')).name = 'form-target';
            for (const target of ['form-target', '_self', '_blank']) {
                const form = added(document.createElement('form'));
                form.method = 'post';
                form.action = 'https://example.org/form-' + target;
                form.target = target;
                const field = document.createElement('input');
                field.name = 'secret';
                field.value = 'x';
                form.appendChild(field);
                form.submit();
            }""")
        # A link the user clicks does open: once it has, the frames and forms above had their turn.
        self.driver.execute("""
            const a = document.createElement('a');
            a.id = 'after-frames'; a.href = 'https://example.org/clicked'; a.target = '_blank';
            a.textContent = 'after';
            a.style = 'position:fixed;top:0;left:0;z-index:99999;background:white';
            document.body.appendChild(a);""")
        self.driver.click("#after-frames")
        h.wait_for(lambda: "https://example.org/clicked" in lines(self.opened), what="xdg-open")
        self.driver.execute("""
            document.getElementById('after-frames').remove();
            document.querySelectorAll('.probe-frame').forEach((f) => f.remove());""")
        self.assertEqual(lines(self.opened)[before:], ["https://example.org/clicked"])
        self.assertEqual(self.driver.url(), "app://localhost/index.html")
        self.assertEqual(self.page.invoke("get_security_info")["ok"]["threat_level"], "LOW")

    DOWNLOAD = """
        const [name, text] = arguments;
        const url = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
        const a = document.createElement('a');
        a.href = url;
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        return url;"""

    def download_ended(self, url):
        """The one "download-ended" payload for `url`, once it came."""
        def ended():
            found = [payload for name, payload in self.page.events() if name == "download-ended" and payload["url"] == url]
            return found or None
        found = h.wait_for(ended, what=f"download-ended of {url}")
        self.assertEqual(len(found), 1)
        return found[0]

    def test_downloads_tell_the_page_how_they_ended(self):
        downloads = os.path.join(HOME, "Downloads")
        # A name longer than the file system takes is saved shortened, its extension kept.
        url = self.driver.execute(self.DOWNLOAD, "가" * 100 + ".txt", "long")
        self.assertEqual(self.download_ended(url), {"url": url, "error": None})
        self.assertEqual(read(os.path.join(downloads, "가" * 83 + ".txt")), "long")
        # A download folder that cannot be made: the download fails and says why.
        os.rename(downloads, downloads + ".away")
        try:
            with open(downloads, "w") as f:
                f.write("a file where the folder belongs")
            url = self.driver.execute(self.DOWNLOAD, "blocked.txt", "x")
            self.assertEqual(self.download_ended(url), {"url": url, "error": "Not a directory (os error 20)"})
        finally:
            os.remove(downloads)
            os.rename(downloads + ".away", downloads)
            self.page.take_events()  # the other tests count the events they await

    def test_downloads_keep_the_base_name_and_never_overwrite(self):
        downloads = os.path.join(HOME, "Downloads")
        os.makedirs(downloads, exist_ok=True)
        with open(os.path.join(downloads, "report.txt"), "w") as f:
            f.write("old")
        # Started back to back, so that each name is chosen while the others are being written.
        # (Each from a call of its own: a second download link followed in the same task
        # replaces the first.)
        texts = [f"copy {n}" for n in range(6)]
        started = list(zip(["../../report.txt", "report.txt"] * 3, texts)) + [("../../../etc/x.txt", "x")]
        urls = [self.driver.execute(self.DOWNLOAD, name, text) for name, text in started]
        for url in urls:
            self.assertEqual(self.download_ended(url), {"url": url, "error": None})
        self.page.take_events()
        found = {n: read(os.path.join(downloads, n)) for n in os.listdir(downloads)}
        # The downloads of report.txt may finish in any order; each takes the next free number.
        numbered = [f"report ({n}).txt" for n in range(1, 7)]
        self.assertEqual(set(found), {"report.txt", "x.txt", *numbered})
        self.assertEqual((found["report.txt"], found["x.txt"]), ("old", "x"))
        self.assertEqual(sorted(found[n] for n in numbered), texts)
        self.assertFalse(os.path.exists("/etc/x.txt"))


class Menus(WebDriverCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.page.listen(*MENU_EVENTS)

    # (submenu index, item index among the submenu's non-separator items)
    EMITTING = {
        "about": ((0, 0), "menu-about"),
        "settings": ((0, 1), "menu-settings"),
        "toggle_sidebar": ((3, 0), "menu-toggle-sidebar"),
        "show_logs": ((3, 1), "menu-show-logs"),
        "show_terminal": ((3, 2), "menu-show-terminal"),
    }
    SILENT = {
        "check_updates": (0, 2), "new_project": (1, 0), "open": (1, 1), "save": (1, 2),
        "close_window": (1, 3), "front": (4, 2), "docs": (5, 0), "feedback": (5, 1),
    }

    def test_each_item_emits_exactly_its_event_once(self):
        for item_id, (place, event) in self.EMITTING.items():
            with self.subTest(item=item_id):
                self.choose(*place)
                h.wait_for(lambda: [event, None] in self.page.events(), what=event)
                self.assertEqual(self.sentinel(), [[event, None]])

    def test_silent_items_emit_nothing(self):
        for item_id, place in self.SILENT.items():
            with self.subTest(item=item_id):
                self.choose(*place)
                # X events are handled in order: once "about" arrives, the item before it was handled.
                self.choose(0, 0)
                h.wait_for(lambda: ["menu-about", None] in self.page.events(), what="menu-about")
                self.assertEqual(self.sentinel(), [["menu-about", None]])
                self.assertEqual(len(h.visible_windows(h.TITLE)), 1)

    def test_accelerators_and_ctrl_w_keeps_the_window(self):
        h.focus_window(self.window)
        # Ctrl+S is bound to both save and toggle_sidebar; the key reaches save, which emits nothing.
        h.keys("ctrl+s", "ctrl+comma", "ctrl+l", "ctrl+t", "ctrl+w")
        h.wait_for(lambda: len(self.page.events()) >= 3, what="three accelerator events")
        self.assertEqual(self.sentinel(), [["menu-settings", None], ["menu-show-logs", None],
                                           ["menu-show-terminal", None]])
        self.assertEqual(len(h.visible_windows(h.TITLE)), 1)
        self.assertEqual(self.page.shell("window.info")["ok"]["label"], "main")


class SignIn(WebDriverCase):
    USERNAME = "시험사용자"
    EMAIL = "tester@example.com"
    PASSWORD = "secret-한글-1"

    @classmethod
    def setUpClass(cls):
        cls.backend = Backend()
        cls.addClassCleanup(cls.backend.close)
        super().setUpClass()

    def shown(self, css):
        return h.shown(self.driver, css)

    def sign_up(self):
        h.wait_for(lambda: self.shown(".auth-form"), what="the log-in form")
        self.driver.click(".auth-switch .link-button")
        heading = "return document.querySelector('.auth-form h2')?.textContent;"
        h.wait_for(lambda: self.driver.execute(heading) == "회원가입", what="the sign-up form")
        # Name, e-mail, password, confirmation: the form's four labelled fields, typed as key events.
        for n, text in enumerate([self.USERNAME, self.EMAIL, self.PASSWORD, self.PASSWORD], start=1):
            self.driver.type(f".auth-form label:nth-of-type({n}) input", text)
        self.driver.click(".auth-submit")
        h.wait_for(lambda: self.shown(".chat-view"), what="the chat frame after signing up")

    def test_token_in_the_keyring_only_and_the_menu_opens_settings(self):
        self.sign_up()

        token = keyring_lookup("auth_token")
        self.assertNotEqual(token, "")
        # The very token the backend issued: it authorises the account just made.
        user = self.backend.get("/api/auth/me", token)["user"]
        self.assertEqual((user["username"], user["email"]), (self.USERNAME, self.EMAIL))
        storage = self.driver.execute("""
            const out = {};
            for (let i = 0; i < localStorage.length; i += 1) {
                const key = localStorage.key(i);
                out[key] = localStorage.getItem(key);
            }
            return out;""")
        # The cached user record shows this is the storage the page writes to.
        self.assertEqual(json.loads(storage["auth_user"])["email"], self.EMAIL)
        for key, value in storage.items():
            with self.subTest(key=key):
                self.assertNotIn(token, key)
                self.assertNotIn(token, value)

        self.assertFalse(self.shown('[data-testid="settings-window"]'))
        self.choose(*Menus.EMITTING["settings"][0])
        h.wait_for(lambda: self.shown('[data-testid="settings-window"]'), what="the settings view")
        # The title follows the web view's language.
        language = self.driver.execute("return navigator.language.toLowerCase();")
        title = next((t for p, t in [("ko", "설정"), ("ja", "設定"), ("zh", "设置")] if language.startswith(p)), "Settings")
        self.assertEqual(self.driver.execute("return document.querySelector('.settings-header h2').textContent;"),
                         title)
        self.assertFalse(self.shown(".chat-view"))


class Dialogs(WebDriverCase):
    def answer_dialog(self, title, key_name, typed=None):
        dialog = h.window_named(title)
        h.focus_window(dialog)
        if typed is not None:
            h.keys("ctrl+l")
            h.xdotool("type", "--delay", "0", typed)
        # The chooser completes typed paths in the background and may swallow an early key:
        # repeat it until the dialog has gone.
        h.wait_for(lambda: h.keys(key_name) or not h.visible_windows(title), timeout=20, interval=0.5,
                   what=f"dialog {title} to close")

    def test_open_file_dialog_cancelled_and_accepted(self):
        picked = os.path.join(HOME, "pick-me.txt")
        open(picked, "w").close()
        self.page.start("cancel", {"kind": "invoke", "cmd": "open_file_dialog", "args": {}})
        # Other commands keep running while the dialog is open.
        self.assertEqual(list(self.page.invoke("get_security_info")), ["ok"])
        self.answer_dialog("파일 선택", "Escape")
        self.assertEqual(self.page.result("cancel"), {"ok": None})
        self.page.start("accept", {"kind": "invoke", "cmd": "open_file_dialog", "args": {}})
        self.answer_dialog("파일 선택", "Return", typed=picked)
        self.assertEqual(self.page.result("accept"), {"ok": picked})

    def test_save_file_dialog_cancelled_and_accepted(self):
        name = "ulvo-save-choice.txt"
        self.page.start("cancel", {"kind": "invoke", "cmd": "save_file_dialog", "args": {"suggestedName": name}})
        self.answer_dialog("파일 저장 위치 선택", "Escape")
        self.assertEqual(self.page.result("cancel"), {"ok": None})
        self.page.start("accept", {"kind": "invoke", "cmd": "save_file_dialog", "args": {"suggestedName": name}})
        # The file-name field holds the suggested name: accepting answers it, in the chooser's folder.
        self.answer_dialog("파일 저장 위치 선택", "Return")
        chosen = self.page.result("accept")["ok"]
        self.assertEqual(os.path.basename(chosen), name)
        self.assertTrue(os.path.isabs(chosen))
        self.assertFalse(os.path.exists(chosen))  # chosen only: neither created nor written

    def test_page_folder_picker_and_message_boxes(self):
        self.page.start("folder", {"kind": "shell", "op": "dialog.open", "args": {"directory": True}})
        self.answer_dialog("새 프로젝트 폴더 선택", "Escape")
        self.assertEqual(self.page.result("folder"), {"ok": None})
        self.page.start("ask", {"kind": "shell", "op": "dialog.ask",
                                "args": {"message": "계속할까요?", "title": "확인 요청", "kind": "warning"}})
        self.answer_dialog("확인 요청", "Escape")
        self.assertEqual(self.page.result("ask"), {"ok": False})


class Rendering(unittest.TestCase):
    """What a user sees with the environment they have: no area stays stale after a menu closes,
    on a desktop with and without a compositing manager, the first frames already show the
    page's dark background instead of a light window, and the page's system font names are the
    desktop's sans-serif font."""

    # The page's background is #0a0a0c; the light theme shows about (246, 245, 244).
    DARK = 60
    # A GTK menu's window carries the program's name.
    MENU = os.path.basename(h.APP)
    # Pixels that may differ without a stale area (a caret blinking in a field); the first submenu
    # alone covers about 50,000.
    CARET = 100

    def shots_dir(self):
        return os.environ.get("ULVO_GUI_SHOTS", os.environ.get("ULVO_GUI_SESSION", HOME))

    def assert_system_font_names_mean_sans_serif(self, driver):
        # The page's body asks for the system font by the names other platforms give theirs; here
        # each is the desktop's sans-serif font (a missing one would fall through to serif).
        widths = driver.execute("""
            const width = (family, text) => {
                const span = document.createElement('span');
                span.style.cssText = 'position:absolute;white-space:pre;font-size:40px';
                span.style.fontFamily = family;
                span.textContent = text;
                document.body.appendChild(span);
                const w = span.getBoundingClientRect().width;
                span.remove();
                return w;
            };
            const latin = 'Quick brown foxes 0123';
            const out = {};
            for (const family of ['-apple-system', 'BlinkMacSystemFont', '"Segoe UI"', 'Roboto'])
                out[family] = width(family + ', serif', latin);
            out.sans = width('sans-serif', latin);
            out.serif = width('serif', latin);
            // The body's own stack, Korean included (no font of the desktop's sans has it).
            out.body = width(getComputedStyle(document.body).fontFamily, latin);
            out.korean = width(getComputedStyle(document.body).fontFamily, '대화 삭제');
            return out;""")
        self.assertNotAlmostEqual(widths["sans"], widths["serif"], delta=1)
        for family in ["-apple-system", "BlinkMacSystemFont", '"Segoe UI"', "Roboto", "body"]:
            self.assertAlmostEqual(widths[family], widths["sans"], delta=0.5, msg=family)
        self.assertGreater(widths["korean"], 40)

    def test_other_platforms_system_font_names_mean_the_desktops_sans_serif(self):
        config = os.path.join(HOME, ".cache", "com.ulvo.vexil", "fonts.conf")
        first = h.WebDriver()
        try:
            self.assert_system_font_names_mean_sans_serif(first)
        finally:
            first.close()
        written = read(config)
        # A window started from one of our own children inherits the configuration's name: it
        # still builds its configuration on the desktop's, not on itself; and one written for
        # another desktop font is written again.
        with open(config, "w") as f:
            f.write(re.sub(r"<prefer><family>[^<]*</family>", "<prefer><family>Another Sans</family>", written))
        launcher = os.path.join(HOME, "start-inheriting-fonts.sh")
        with open(launcher, "w") as f:
            f.write(f'#!/bin/sh\nFONTCONFIG_FILE="{config}" exec "{h.APP}" "$@"\n')
        os.chmod(launcher, 0o755)
        inherited = h.WebDriver(binary=launcher)
        try:
            self.assert_system_font_names_mean_sans_serif(inherited)
        finally:
            inherited.close()
        self.assertEqual(read(config), written)

    def test_no_stale_area_after_a_menu_closes(self):
        for desktop in ("bare X11", "compositing manager"):
            with self.subTest(desktop=desktop):
                compositor = None
                if desktop == "compositing manager":
                    compositor = subprocess.Popen(["xcompmgr"], stderr=subprocess.DEVNULL)
                    h.wait_for(h.screen_composited, what="the compositing manager")
                try:
                    self.menu_closes_cleanly(desktop.replace(" ", "-"))
                finally:
                    if compositor is not None:
                        compositor.terminate()
                        compositor.wait(timeout=20)
                        h.wait_for(lambda: not h.screen_composited(), what="the compositing manager to end")

    def menu_closes_cleanly(self, name):
        driver = h.WebDriver()
        try:
            window = driver.main_window()
            # Only the page is compared: the menu bar itself shows which item was last used.
            page_top = h.page_top(driver, window)
            h.focus_window(window)
            before = self.sign_in_page_on_screen(driver, window, page_top)
            h.keys("F10")  # opens the first submenu over the page
            opened = h.wait_for(lambda: (lambda shot: shot if shot.differing(before, page_top) > 1000 else None)(
                h.Shot(window)), what="the menu over the page")
            h.keys("Escape", "Escape")
            # The menu's own window gone, then frames the page drew after that. On a busy machine the
            # screen may show the page's repaint later still: the page must come back whole before
            # the deadline, while an area left stale stays so for good.
            h.wait_for(lambda: not h.visible_windows(self.MENU), what="the menu's window to close")
            driver.execute("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));")
            last = [None]

            def page_whole_again():
                last[0] = h.Shot(window)
                return last[0].differing(before, page_top) < self.CARET

            try:
                h.wait_for(page_whole_again, timeout=10, interval=0.1, what="the page drawn whole again")
            except AssertionError:
                pass
            after = last[0]
            stale = after.differing(before, page_top)
            if stale >= self.CARET:
                for label, shot in (("before", before), ("open", opened), ("after", after)):
                    shot.save(os.path.join(self.shots_dir(), f"menu-{name}-{label}.png"))
            self.assertLess(stale, self.CARET, f"{stale} pixels of the page stayed as the menu left them")
        finally:
            driver.close()

    def sign_in_page_on_screen(self, driver, window, page_top):
        """The sign-in page at rest, as the screen shows it: its fade-in ended, and its button seen in
        its own colour, since the frame the page drew reaches the screen later on a busy machine
        (a picture of the window taken before it would show the bare background)."""
        h.wait_for(lambda: h.shown(driver, ".auth-submit"), what="the sign-in form")
        x, y, colour = driver.execute("""
            const ending = document.getAnimations().filter((a) => a.effect?.getComputedTiming().endTime !== Infinity);
            await Promise.all(ending.map((a) => a.finished));
            const button = document.querySelector('.auth-submit');
            const r = button.getBoundingClientRect();
            const rgb = getComputedStyle(button).backgroundColor.match(/\\d+/g).slice(0, 3).map(Number);
            return [Math.round(r.left + 8), Math.round(r.top + r.height / 2), rgb];""")
        h.wait_for(lambda: all(abs(a - b) <= 2 for a, b in zip(h.Shot(window).pixel(x, page_top + y), colour)),
                   interval=0.1, what="the sign-in button on the screen")
        return h.settled_shot(window)

    def test_first_frames_show_the_page_background(self):
        app = subprocess.Popen([h.APP])
        try:
            window = h.main_window_of([app.pid], interval=0.005, timeout=90)
            frames = [h.Shot(window) for _ in range(12)]
        finally:
            app.terminate()
            app.wait(timeout=20)
        for number, frame in enumerate(frames):
            # Below the menu bar, at the edges, where the page shows only its background.
            points = [(4, 60), (4, frame.height - 4), (frame.width - 4, frame.height // 2),
                      (frame.width // 2, frame.height - 4)]
            for x, y in points:
                with self.subTest(frame=number, x=x, y=y):
                    self.assertLess(max(frame.pixel(x, y)), self.DARK, f"frame {number} at ({x}, {y})")


class ShortcutAndTray(unittest.TestCase):
    def setUp(self):
        self.watcher = h.TrayWatcher(timeout=30)
        self.app = h.Child()

    def tearDown(self):
        self.app.close()
        self.watcher.close()

    def focused(self):
        return h.xdotool("getwindowfocus", check=False) == [self.app.window]

    def test_shortcut_hides_then_shows_and_focuses(self):
        h.keys("ctrl+shift+k")
        h.wait_for(lambda: not h.visible_windows(h.TITLE), what="the window to hide")
        h.keys("ctrl+shift+k")
        h.wait_for(lambda: h.visible_windows(h.TITLE) == [self.app.window], what="the window to show")
        h.wait_for(self.focused, what="the focus")

    def test_shortcut_held_elsewhere_is_fatal(self):
        # Another program holds Ctrl+Shift+K: the application cannot register it and stops.
        self.app.close()
        holder = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "key_holder.py")],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(holder.stdout.readline(), "READY\n")
            app = subprocess.Popen([h.APP], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            try:
                _, err = app.communicate(timeout=60)
            finally:
                if app.poll() is None:
                    app.kill()
                    app.wait()
        finally:
            holder.stdin.close()
            holder.wait(timeout=20)
        self.assertNotEqual(app.returncode, 0)
        self.assertIn("전역 단축키 등록 실패", err)

    def tray_items(self):
        return self.watcher.menu_of(self.app.process.pid)

    def test_tray_registers_when_the_indicator_library_gets_its_bus_late(self):
        # The library loses its own registration when its bus connection comes after the watcher's
        # name; the preloaded fault makes it so on every start, and the application registers its
        # item in the library's place.
        self.app.close()
        self.app = h.Child(env={"LD_PRELOAD": os.environ["ULVO_LATE_BUS_SHIM"]})
        labels, click = self.tray_items()
        self.assertEqual(labels, ["ULVO 열기", "종료"])
        click("종료", ends_process=True)
        self.assertEqual(self.app.process.wait(timeout=20), 0)

    def test_tray_items_show_and_quit(self):
        labels, click = self.tray_items()
        self.assertEqual(labels, ["ULVO 열기", "종료"])
        h.keys("ctrl+shift+k")
        h.wait_for(lambda: not h.visible_windows(h.TITLE), what="the window to hide")
        click("ULVO 열기")
        h.wait_for(lambda: h.visible_windows(h.TITLE) == [self.app.window], what="the window to show")
        h.wait_for(self.focused, what="the focus")
        click("ULVO 열기")  # already visible: stays, keeps the focus
        self.assertEqual(h.visible_windows(h.TITLE), [self.app.window])
        click("종료", ends_process=True)
        self.assertEqual(self.app.process.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
