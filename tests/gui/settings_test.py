"""The settings window in the real desktop window: opened from the menu bar, a changed value kept
in ulvo_config.json under the test's own XDG config folder, the password changed against the
backend stand-in, every page shown with the stand-in platform and backend behind it, and every
page opening at its top after the main page was scrolled. Run inside tests/gui/run-in-session.sh
(private X server, session bus, keyring, temporary HOME)."""

import json
import os
import subprocess
import sys
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402
import gui_test as g  # noqa: E402

HOME = os.environ["HOME"]
STANDIN_PLATFORM = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", "..", "standins", "platform"))
SCREENSHOTS = os.path.dirname(os.environ.get("ULVO_SCREENSHOT", os.path.join(HOME, "screenshot.png")))
SETTINGS_MENU = g.Menus.EMITTING["settings"][0]
# The page tests' filling of local storage by a long history (self-contained, so it runs as it stands).
FILL_STORAGE = os.path.join(os.path.dirname(__file__), "..", "..", "web", "src", "test", "fill_storage.js")


def prepare_places():
    """XDG config folder and working directory inside the temporary HOME; the working directory
    sits one level below a platform root whose src is the stand-in platform's, so the accelerator
    report runs for real. python3.12 is this interpreter (a pyenv shim needs the real HOME)."""
    config_home = os.path.join(HOME, "xdg-config")
    os.makedirs(config_home, exist_ok=True)
    os.environ["XDG_CONFIG_HOME"] = config_home
    root = os.path.join(HOME, "platform-root")
    desktop = os.path.join(root, "desktop")
    os.makedirs(desktop, exist_ok=True)
    if not os.path.exists(os.path.join(root, "src")):
        os.symlink(os.path.join(STANDIN_PLATFORM, "src"), os.path.join(root, "src"))
    bin_dir = os.path.join(HOME, "python-bin")
    os.makedirs(bin_dir, exist_ok=True)
    if not os.path.exists(os.path.join(bin_dir, "python3.12")):
        os.symlink(sys.executable, os.path.join(bin_dir, "python3.12"))
    os.environ["PATH"] = bin_dir + os.pathsep + os.environ["PATH"]
    os.environ["PYTHONDONTWRITEBYTECODE"] = "1"
    # The window runs with the environment a user has: no WebKit rendering switches.
    for name in [n for n in os.environ if n.startswith("WEBKIT_")]:
        del os.environ[name]
    os.chdir(desktop)
    return os.path.join(config_home, "com.ulvo.vexil", "ulvo_config.json")


def window_title(driver):
    """The settings window's title in the web view's language (Korean, Japanese, Chinese, else English)."""
    tag = driver.execute("return navigator.language.toLowerCase();")
    for prefix, title in [("ko", "설정"), ("ja", "設定"), ("zh", "设置")]:
        if tag.startswith(prefix):
            return title
    return "Settings"


def backend_login(email, password):
    request = urllib.request.Request(f"http://127.0.0.1:{g.Backend.PORT}/api/auth/login",
                                     data=json.dumps({"email": email, "password": password}).encode(),
                                     headers={"Content-Type": "application/json"}, method="POST")
    try:
        with urllib.request.urlopen(request, timeout=10) as response:
            return response.status
    except urllib.error.HTTPError as failure:
        return failure.code


class SettingsWindow(g.WebDriverCase):
    USERNAME = "설정시험"
    EMAIL = "settings@example.com"
    PASSWORD = "first-pass-1"
    NEW_PASSWORD = "second-pass-2"

    @classmethod
    def setUpClass(cls):
        cls.config_file = prepare_places()
        cls.backend = g.Backend()
        cls.addClassCleanup(cls.backend.close)
        super().setUpClass()
        cls.sign_up()

    @classmethod
    def shown(cls, css):
        return h.shown(cls.driver, css)

    @classmethod
    def sign_up(cls):
        h.wait_for(lambda: cls.shown(".auth-form"), what="the log-in form")
        cls.driver.click(".auth-switch .link-button")
        h.wait_for(lambda: cls.driver.execute("return document.querySelector('.auth-form h2')?.textContent;")
                   == "회원가입", what="the sign-up form")
        for n, text in enumerate([cls.USERNAME, cls.EMAIL, cls.PASSWORD, cls.PASSWORD], start=1):
            cls.driver.type(f".auth-form label:nth-of-type({n}) input", text)
        cls.driver.click(".auth-submit")
        h.wait_for(lambda: cls.shown(".chat-view"), what="the chat frame after signing up")

    # ---- the window, as a user drives it ----

    def current_page(self):
        return self.driver.execute(
            "return document.querySelector('[data-testid=\"settings-window\"]')?.dataset.page ?? null;")

    def open_settings(self):
        self.choose(*SETTINGS_MENU)
        h.wait_for(lambda: self.current_page() == "main", what="the settings window from the menu")
        # The name row shows once the settings and the current user have been read.
        h.wait_for(lambda: self.row_value("프로필 정보") == self.USERNAME, what="the loaded profile")

    def close_settings(self):
        self.driver.click(".settings-close")
        h.wait_for(lambda: self.current_page() is None and self.shown(".chat-view"), what="the chat view again")

    ROW = "[...document.querySelectorAll('.settings-row')].find(r => r.querySelector('.settings-row-label')?.textContent === arguments[0])"

    def row_value(self, label):
        return self.driver.execute(f"return {self.ROW}?.querySelector('.settings-row-value')?.textContent ?? null;", label)

    def click_row(self, label, then=None):
        self.scroll_row_into_view(label)
        self.assertTrue(h.click_found(self.driver, self.ROW, label), f"row {label}")
        if then is not None:
            h.wait_for(lambda: self.current_page() == then, what=f"page {then}")

    def row_labels(self):
        return self.driver.execute("return [...document.querySelectorAll('.settings-main .settings-row-label')]"
                                   ".map(e => e.textContent);")

    def page_height(self):
        return self.driver.execute("return innerHeight;")

    def resize_page(self, height):
        """Resizes the window, as a user drags its edge, so that the page below the menu bar is
        `height` pixels high."""
        width, window_height = h.window_geometry(self.window)[2:]
        h.xdotool("windowsize", self.window, str(width), str(window_height - self.page_height() + height))
        h.wait_for(lambda: self.page_height() == height, what=f"a page {height} pixels high")

    def scroll_main_to_end(self):
        """The main page scrolled with the mouse wheel until its last row; answers whether it had to."""
        at_end = "const b = document.querySelector('.settings-content');" \
                 "return b.scrollTop + b.clientHeight >= b.scrollHeight - 1;"
        h.wait_for(lambda: h.turn_wheel(self.driver, self.window, ".settings-content", 5) or
                   self.driver.execute(at_end), interval=0.1, what="the main page at its end")
        return self.driver.execute("return document.querySelector('.settings-content').scrollTop > 0;")

    def scroll_row_into_view(self, label):
        """Turns the wheel a notch at a time until the row lies wholly in its page's box, as a user
        does before clicking a row they cannot see whole: WebDriver's click meets the middle of
        the row, which may lie outside the box while the rest of the row shows (WebDriver scrolls
        only an element that is wholly out of sight)."""
        way = f"const r = {self.ROW}.getBoundingClientRect();" \
              "const b = document.querySelector('.settings-content').getBoundingClientRect();" \
              "return r.top < b.top ? -1 : r.bottom > b.bottom ? 1 : 0;"

        def in_view():
            notch = self.driver.execute(way, label)
            if notch:
                h.turn_wheel(self.driver, self.window, ".settings-content", notch)
            return notch == 0

        h.wait_for(in_view, interval=0.1, what=f"row {label} in view")

    def clear_and_type(self, css, text):
        element = self.driver.find(css)
        self.driver._call("POST", f"/session/{self.driver.session}/element/{element}/clear", {})
        self.driver.type(css, text)

    def text_of(self, css):
        return self.driver.execute("return document.querySelector(arguments[0])?.textContent ?? null;", css)

    def alert_text(self):
        try:
            return self.driver._call("GET", f"/session/{self.driver.session}/alert/text")
        except AssertionError:
            return None

    def accept_alert(self):
        self.driver._call("POST", f"/session/{self.driver.session}/alert/accept", {})

    def screenshot(self, name):
        # Two animation frames: the page has painted what the test just waited for.
        self.driver.execute("return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));")
        subprocess.run(["import", "-window", self.window, os.path.join(SCREENSHOTS, f"settings-{name}.png")],
                       check=True, timeout=30)

    def stored(self):
        with open(self.config_file, encoding="utf-8") as f:
            return f.read()

    # ---- tests ----

    def test_1_a_changed_value_is_applied_kept_in_the_file_and_seen_again(self):
        self.open_settings()
        self.assertEqual(self.text_of(".settings-header h2"), window_title(self.driver))
        self.assertEqual(self.row_value("ULVO Omni-Control (시스템 협업)"), "On")
        self.screenshot("main")

        self.click_row("프로필 정보", then="account")
        self.clear_and_type('input[name="userName"]', "새 이름")
        self.driver.click(".settings-back")
        h.wait_for(lambda: self.current_page() == "main", what="the main page")
        self.click_row("ULVO Omni-Control (시스템 협업)", then="apps")
        self.driver.click(".settings-switch")
        self.assertFalse(self.driver.execute("return document.querySelector('.settings-switch input').checked;"))
        self.driver.click(".settings-apply")
        h.wait_for(lambda: self.text_of(".settings-status") == "✅ 설정이 저장되었습니다.", what="the saved status")

        text = h.wait_for(lambda: os.path.exists(self.config_file) and self.stored(), what="ulvo_config.json")
        config = json.loads(text)
        self.assertEqual(len(config), 23)
        self.assertEqual(list(config)[:2], ["apiKey", "openaiKey"])
        self.assertEqual((config["enableOmniControl"], config["userName"], config["userEmail"]),
                         (False, "새 이름", self.EMAIL))
        self.assertTrue(text.startswith('{\n  "apiKey": ""'))
        self.assertFalse(text.endswith("\n"))

        self.close_settings()
        self.open_settings()
        # Reopened: the switch as stored; the name row follows the account again (current user).
        self.assertEqual(self.row_value("ULVO Omni-Control (시스템 협업)"), "Off")
        self.click_row("ULVO Omni-Control (시스템 협업)", then="apps")
        self.assertFalse(self.driver.execute("return document.querySelector('.settings-switch input').checked;"))
        self.close_settings()
        self.assertEqual(json.loads(self.stored())["enableOmniControl"], False)

    def test_2_password_changed_against_the_backend(self):
        self.open_settings()
        self.click_row("프로필 정보", then="account")
        self.click_row("비밀번호 변경", then="changePassword")
        for n, text in enumerate([self.PASSWORD, self.NEW_PASSWORD, self.NEW_PASSWORD], start=1):
            self.driver.type(f".change-password-form label:nth-of-type({n}) input", text)
        self.driver.click(".change-password-form .auth-submit")
        h.wait_for(lambda: self.text_of(".settings-success") == "비밀번호가 변경되었습니다",
                   what="the success box")
        self.screenshot("password")
        self.assertEqual(backend_login(self.EMAIL, self.NEW_PASSWORD), 200)
        self.assertEqual(backend_login(self.EMAIL, self.PASSWORD), 401)
        # Still logged in: the stored token keeps working.
        token = g.keyring_lookup("auth_token")
        self.assertEqual(self.backend.get("/api/auth/me", token)["user"]["email"], self.EMAIL)
        h.wait_for(lambda: self.current_page() == "account", timeout=15, what="the account page again")
        self.close_settings()

    def test_3_every_page_against_the_stand_ins(self):
        self.open_settings()
        titles = {
            "안전 및 보안 (PII)": ("security", "안전 및 보안 (Wardelin)"),
            "데이터 제어 및 기록": ("data", "데이터 제어 및 기록"),
            "음성 출력 (ElevenLabs)": ("speech", "음성 출력 (ElevenLabs)"),
            "정보 및 법적 고지": ("info", "애플리케이션 정보"),
        }
        for label, (target, title) in titles.items():
            with self.subTest(page=target):
                self.click_row(label, then=target)
                self.assertEqual(self.text_of(".settings-page-title"), title)
                self.driver.click(".settings-back")
                h.wait_for(lambda: self.current_page() == "main", what="the main page")

        with self.subTest(page="terms"):
            self.click_row("정보 및 법적 고지", then="info")
            self.click_row("서비스 이용약관", then="terms")
            self.assertIn("제1조", self.text_of(".settings-legal"))
            self.driver.click(".settings-back")
            h.wait_for(lambda: self.current_page() == "info", what="the information page")
            self.driver.click(".settings-back")
            h.wait_for(lambda: self.current_page() == "main", what="the main page")

        with self.subTest(page="hardware"):
            self.click_row("하드웨어 정보 (NPU/ANE)", then="hardware")
            h.wait_for(lambda: self.driver.execute("return document.querySelectorAll('.hardware-fact').length;") == 6,
                       what="the accelerator report")
            self.assertEqual(self.text_of(".hardware-fact .hardware-label"), "칩 모델")
            self.screenshot("hardware")
            self.driver.click(".settings-back")
            h.wait_for(lambda: self.current_page() == "main", what="the main page")

        with self.subTest(page="developer"):
            self.click_row("에이전트 (Agents)", then="developer")
            self.driver.click(".settings-box .button-primary")
            self.assertEqual(h.wait_for(self.alert_text, what="the detection alert"), "✅ 에이전트 감지 완료!")
            self.accept_alert()
            h.wait_for(lambda: self.driver.execute("return document.querySelectorAll('.agent-card').length;") == 5,
                       what="the five agent cards")
            stored = json.loads(self.driver.execute("return localStorage.getItem('detectedAgents');"))
            self.assertEqual(stored["ULVO-Brenvik"]["installed"], True)
            self.screenshot("agents")
            self.driver.click(".settings-back")
            h.wait_for(lambda: self.current_page() == "main", what="the main page")

        with self.subTest(page="vexil"):
            self.click_row("Vexil 3계층 통계", then="vexil")
            h.wait_for(lambda: self.shown('[data-testid="system-stats"]') and self.shown(".metric-cards"),
                       what="the statistics and the monitor")
            self.assertIn("총 사용자", self.text_of('[data-testid="system-stats"]'))
            self.screenshot("statistics")
            self.driver.click(".settings-back")
            h.wait_for(lambda: self.current_page() == "main", what="the main page")
        self.close_settings()

    # Every row of the main page and the page it opens, each of which begins with its back link.
    MAIN_ROWS = {
        "프로필 정보": "account",
        "Vexil 3계층 통계": "vexil",
        "ULVO Omni-Control (시스템 협업)": "apps",
        "안전 및 보안 (PII)": "security",
        "데이터 제어 및 기록": "data",
        "에이전트 (Agents)": "developer",
        "음성 출력 (ElevenLabs)": "speech",
        "하드웨어 정보 (NPU/ANE)": "hardware",
        "정보 및 법적 고지": "info",
    }

    # Where a page's first line (its back link and title) is once it opened: how far its box is
    # scrolled, whether the line lies inside that box and below the window's header, and whether
    # the pointer at the back link's centre meets the link itself.
    FIRST_LINE = """
        const box = document.querySelector('.settings-content');
        const first = box.querySelector('.settings-page-header');
        const back = first?.querySelector('.settings-back');
        if (!back) return 'no back link';
        const area = box.getBoundingClientRect();
        const header = document.querySelector('.settings-header').getBoundingClientRect();
        const line = first.getBoundingClientRect(), link = back.getBoundingClientRect();
        const hit = document.elementFromPoint(link.left + link.width / 2, link.top + link.height / 2);
        return {scrolled: box.scrollTop, in_its_box: line.top >= area.top && line.bottom <= area.bottom,
                below_the_header: line.top >= header.bottom, back_under_the_pointer: back.contains(hit)};
    """
    AT_THE_TOP = {"scrolled": 0, "in_its_box": True, "below_the_header": True, "back_under_the_pointer": True}

    def test_4_each_page_opens_at_its_top_after_the_main_page_was_scrolled(self):
        self.addCleanup(self.resize_page, self.page_height())
        self.assertEqual(self.driver.execute("return innerWidth;"), 800)
        # The window as it opens (whether the main page overflows there depends on the fonts), and
        # one a user made shorter, where it overflows with any fonts.
        # A row that fails leaves its page open: the first failure ends the test.
        for window, page_height in [("as opened", None), ("shorter", 400)]:
            if page_height is not None:
                self.resize_page(page_height)
            self.open_settings()
            self.assertEqual(self.row_labels(), list(self.MAIN_ROWS))
            for label, target in self.MAIN_ROWS.items():
                case = f"window {window}, row {label}"
                scrolled = self.scroll_main_to_end()
                if page_height is not None:
                    self.assertTrue(scrolled, f"{case}: the main page fits the shorter window")
                self.click_row(label, then=target)
                self.assertEqual(self.driver.execute(self.FIRST_LINE), self.AT_THE_TOP, case)
                self.driver.click(".settings-back")
                h.wait_for(lambda: self.current_page() == "main", what="the main page")
            self.close_settings()

    def test_5_saved_with_local_storage_full_to_the_character(self):
        with open(FILL_STORAGE, encoding="utf-8") as f:
            fill = f.read().replace("export function", "function")
        # The persona is written anew, as on a first save. Filled after a turn of the page's loop
        # (the filling writes megabytes many times over), then to the last character with one
        # more key of one letter, as WebKit counts the room left in its own units.
        self.driver.execute("localStorage.removeItem('modelType'); localStorage.removeItem('detectedAgents');" + fill +
                            "\nsetTimeout(() => { window.__filled = fillHistoryNearQuota({ slack: 1 }); });")
        h.wait_for(lambda: self.driver.execute("return window.__filled ?? null;"), timeout=300, interval=0.5,
                   what="local storage filled")
        self.driver.execute("""
            const fits = (n) => {
                try { localStorage.setItem('f', 'x'.repeat(n)); return true; } catch { return false; }
            };
            let [low, high] = [0, 1 << 16];
            while (high - low > 1) { const middle = (low + high) >> 1; if (fits(middle)) low = middle; else high = middle; }
            fits(low);""")
        self.addCleanup(self.driver.execute, "localStorage.removeItem('ulvo_chat_history');"
                                             "localStorage.removeItem('f');")
        refused = "try { localStorage.setItem('mm', ''); return 'stored'; } catch (e) { return e.name; }"
        self.assertEqual(self.driver.execute(refused), "QuotaExceededError", self.driver.execute(
            "return [window.__filled, Object.keys(localStorage).map((k) => [k, localStorage.getItem(k).length])];"))

        self.open_settings()
        self.click_row("ULVO Omni-Control (시스템 협업)", then="apps")
        before = self.driver.execute("return document.querySelector('.settings-switch input').checked;")
        self.driver.click(".settings-switch")
        self.driver.click(".settings-apply")
        h.wait_for(lambda: self.text_of(".settings-status") == "✅ 설정이 저장되었습니다.",
                   what=f"the saved status; the footer says {self.text_of('.settings-status')!r}")
        h.wait_for(lambda: json.loads(self.stored())["enableOmniControl"] is (not before), what="the file written")
        self.close_settings()


if __name__ == "__main__":
    unittest.main(verbosity=2)
