"""The tools hub in the real window: a security scan and patch through the stand-in platform, a
terminal command, the log and terminal menu items, and an Amazon Q question. Run inside
tests/gui/run-in-session.sh, which gives a private X server, session bus, keyring and HOME."""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402

HOME = os.environ["HOME"]
SESSION = os.environ.get("ULVO_GUI_SESSION", HOME)
STANDIN = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", "..", "standins", "platform"))
SHOTS = os.path.dirname(os.environ.get("ULVO_SCREENSHOT", os.path.join(HOME, "screenshot.png")))
SCAN_TIME = "2026-12-17T09:30:00Z"
# (submenu index, item index among its non-separator items) of the view menu's items.
SHOW_LOGS = (3, 1)
SHOW_TERMINAL = (3, 2)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def lay_out_platform():
    """The stand-in platform at the platform root under HOME, python3.12 on PATH, a project to scan
    with one secret and two vulnerable pins, and a working directory of our own."""
    root = os.path.join(HOME, "Documents", "ULVO", "Vexil", "ulvo-platform")
    os.makedirs(root)
    # Its children are linked, not the directory, so the report lands here and not in the tree.
    for entry in ("src", "scripts", "ulvo.sh"):
        os.symlink(os.path.join(STANDIN, entry), os.path.join(root, entry))
    bin_dir = os.path.join(SESSION, "bin")
    os.makedirs(bin_dir)
    for name in ("python3", "python3.12"):
        os.symlink(os.path.realpath(sys.executable), os.path.join(bin_dir, name))
    project = os.path.join(HOME, "project")
    write(os.path.join(project, "settings.py"), 'api_key = "sk-test-12345678"\n')
    write(os.path.join(project, "requirements.txt"), "requests==2.25.0\npyyaml==5.3\n")
    work = os.path.join(HOME, "work")
    os.makedirs(work)
    os.chdir(work)
    os.environ["PATH"] = bin_dir + os.pathsep + os.environ["PATH"]
    os.environ["ULVO_STANDIN_SCAN_DIR"] = project
    os.environ["ULVO_STANDIN_NOW"] = SCAN_TIME
    return root, project, work


class ToolsHub(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root, cls.project, cls.work = lay_out_platform()
        h.open_signed_in_window(cls, "gui-tools-token", {"username": "도구시험", "email": "tools@example.com"})
        cls.window = cls.driver.main_window()

    @classmethod
    def shown(cls, css):
        return h.shown(cls.driver, css)

    def text(self, css):
        return self.driver.execute("return document.querySelector(arguments[0])?.innerText.trim() ?? null;", css)

    def texts(self, css):
        return self.driver.execute(
            "return [...document.querySelectorAll(arguments[0])].map((e) => e.innerText.trim());", css)

    def wait_text(self, css, wanted, timeout=60):
        return h.wait_for(lambda: wanted in (self.text(css) or ""), timeout=timeout, what=f"{wanted!r} in {css}")

    def read_by(self):
        """Where the shown report was read: "worker", or "page" where no worker could run."""
        return self.driver.execute(
            "return document.querySelector('[data-testid=\"security-scan\"]')?.dataset.readBy ?? null;")

    def setUp(self):
        # Every test starts on the chat view with no overlay.
        if self.shown('[data-testid="overlay-layer"]'):
            self.driver.click('[data-testid="overlay-layer"] [title="닫기"]')
        h.wait_for(lambda: not self.shown('[data-testid="overlay-layer"]'), what="the overlay to close")

    def add_menu_item(self, label):
        h.wait_for(lambda: self.shown('button[title="기능 추가"]'),
                   what=f"the add button; the page shows {self.text('body')!r}")
        if not self.shown(".add-menu"):
            self.driver.click('button[title="기능 추가"]')
        items = self.texts(".add-menu button.add-menu-item")
        self.assertIn(label, items)
        self.driver.click(f".add-menu button.add-menu-item:nth-of-type({items.index(label) + 1})")

    def choose(self, submenu, item):
        h.focus_window(self.window)
        h.keys("F10", *(["Right"] * submenu), *(["Down"] * (item + 1)), "Return")

    def screenshot(self, name):
        target = os.path.join(SHOTS, f"tools-{name}.png")
        os.makedirs(SHOTS, exist_ok=True)
        subprocess.run(["import", "-window", self.window, target], check=True, timeout=30)

    def fits_the_window(self, css):
        box = self.driver.execute("""
            const r = document.querySelector(arguments[0]).getBoundingClientRect();
            return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight];""", css)
        left, top, right, bottom, width, height = box
        self.assertTrue(left >= 0 and top >= 0 and right <= width and bottom <= height, box)

    def test_scan_and_patch_through_the_platform(self):
        self.add_menu_item("보안 · 터미널 · 로그")
        h.wait_for(lambda: self.shown('[data-testid="security-scan"]'), what="the scan panel")
        self.assertEqual(self.text('[role="tab"][aria-selected="true"]'), "보안 스캔")
        self.wait_text('[data-testid="security-scan"]', "스캔 결과가 없습니다. 스캔 실행을 눌러주세요.")

        self.driver.click(".scan-button")
        self.wait_text('[data-testid="scan-status"]', "✓ 스캔 완료")
        # The report the platform wrote, read back through the native side and drawn.
        with open(os.path.join(self.root, "security_reports", "latest_report.json"), encoding="utf-8") as f:
            report = json.load(f)
        self.assertEqual((report["score"]["score"], report["score"]["grade"]), (65, "D"))
        # Read by the report worker: the page reads it itself only where no worker can run.
        self.assertEqual(self.read_by(), "worker")
        cards = self.texts(".scan-card")
        self.assertEqual([c.split("\n") for c in cards], [
            ["종합 점수", "65/100", "Grade D"],
            ["시크릿", "1개", "C:0 H:0"],
            ["CVE", "2개", "2개 패키지"],
            ["AWS", "1개", "(mock)"],
        ])
        panel = self.text('[data-testid="security-scan"]')
        for line in ["🔑 시크릿 (1개)", "settings.py:1", "Generic API Key", "🐛 CVE (2개)", "requests 2.25.0",
                     "pyyaml 5.3", "☁️ AWS (1개) · mock", "💡 권고사항"]:
            self.assertIn(line, panel)
        shown_time = self.driver.execute("return new Date(arguments[0]).toLocaleString();", SCAN_TIME)
        self.assertIn(f"마지막 스캔: {shown_time}", panel)
        self.fits_the_window('[data-testid="security-hub"]')
        self.screenshot("security")

        self.driver.click(".patch-button")
        self.wait_text('[data-testid="scan-status"]', "✓ 패치 완료 3건 · 재스캔 반영됨")
        self.wait_text('[data-testid="security-scan"]', "시크릿 없음")
        self.assertIn("CVE 없음", self.text('[data-testid="security-scan"]'))
        self.assertFalse(self.shown(".patch-button"))
        with open(os.path.join(self.project, "settings.py"), encoding="utf-8") as f:
            self.assertEqual(f.read(), 'api_key = "***"\n')

    def test_a_huge_text_of_a_finding_is_shown_cut_and_whole_on_request(self):
        path = os.path.join(self.root, "security_reports", "latest_report.json")
        pattern = ("AKIAIOSFODNN7EXAMPLE " * 150_000)[:3_000_000] + "끝"
        write(path, json.dumps({
            "score": {"score": 40, "grade": "F", "recommendations": []},
            "secrets": {"total_findings": 1, "by_severity": {"HIGH": 1},
                        "findings": [{"file": "keys.txt", "line": 3, "severity": "HIGH", "pattern": pattern}]},
            "vulnerabilities": {"total_vulnerabilities": 0, "packages_checked": 0},
            "generated_at": SCAN_TIME,
        }))
        # The scan test starts without a report.
        self.addCleanup(os.remove, path)
        self.add_menu_item("보안 · 터미널 · 로그")
        h.wait_for(lambda: self.shown(".scan-row"), timeout=120, what="the finding")
        self.assertEqual(self.read_by(), "worker")
        self.assertIn("keys.txt:3", self.text(".scan-row-main"))
        shown = self.driver.execute("return document.querySelector('.scan-row-detail').firstChild.textContent;")
        self.assertTrue(shown.endswith("…") and pattern.startswith(shown[:-1]) and len(shown) < 1000, shown)

        self.driver.click(".scan-row-detail .scan-text-more")
        parts = "return [...document.querySelectorAll('[data-testid=\"full-text\"] .scan-full-part')]" \
                ".map((p) => p.textContent);"
        h.wait_for(lambda: len(self.driver.execute(parts)) == 1, timeout=60, what="the first part")
        self.driver.click('[data-testid="full-text"] .scan-full-more')
        h.wait_for(lambda: len(self.driver.execute(parts)) == 2, timeout=60, what="the second part")
        whole = "".join(self.driver.execute(parts))
        self.assertTrue(len(whole) < len(pattern) and pattern.startswith(whole), len(whole))
        self.fits_the_window('[data-testid="security-hub"]')
        self.screenshot("huge-text")

    def test_terminal_runs_a_command_and_shows_errors(self):
        self.add_menu_item("보안 · 터미널 · 로그")
        h.wait_for(lambda: self.shown('[data-testid="security-hub"]'), what="the hub")
        self.driver.click('[role="tab"]:nth-of-type(2)')
        h.wait_for(lambda: self.shown(".terminal-input"), what="the terminal")
        # The input has the focus: typed keys go straight into it, Enter submits.
        self.driver.type(".terminal-input", "  echo 안녕 $((6*7)); pwd  \ue007")
        self.wait_text('[data-testid="terminal-output"]', f"안녕 42\n{self.work}")
        self.assertIn("> echo 안녕 $((6*7)); pwd", self.text('[data-testid="terminal-output"]'))
        self.driver.type(".terminal-input", "ls /no-such-dir-ulvo\ue007")
        self.wait_text('[data-testid="terminal-output"]', "[ERROR] ")
        last = self.texts(".terminal-line")[-1]
        self.assertTrue(last.startswith("[ERROR] \n"), last)  # empty output, a line feed, the error output
        self.assertIn("/no-such-dir-ulvo", last)
        self.fits_the_window('[data-testid="security-hub"]')
        self.screenshot("terminal")

    def test_menu_items_open_the_logs_and_terminal_tabs(self):
        self.choose(*SHOW_LOGS)
        h.wait_for(lambda: self.shown('[data-testid="log-monitor"]'), what="the log monitor")
        self.assertEqual(self.text('[role="tab"][aria-selected="true"]'), "로그 모니터")
        h.wait_for(lambda: len(self.texts(".log-row")) >= 2, timeout=10, what="two log entries")
        self.fits_the_window('[data-testid="security-hub"]')
        self.screenshot("logs")
        self.choose(*SHOW_TERMINAL)
        h.wait_for(lambda: self.shown('[data-testid="terminal"]'), what="the terminal tab")
        self.assertEqual(self.text('[role="tab"][aria-selected="true"]'), "통합 터미널")
        self.assertFalse(self.shown('[data-testid="log-monitor"]'))

    def test_amazon_q_answers_through_the_platform(self):
        self.add_menu_item("Amazon Q (지능형 조수)")
        h.wait_for(lambda: self.shown(".amazon-q-input"), what="the Amazon Q panel")
        self.driver.type(".amazon-q-input", "Where do I keep my files?\ue007")
        h.wait_for(lambda: len(self.texts("[data-role='assistant'] .amazon-q-bubble")) >= 2, timeout=60,
                   what="the answer")
        self.assertFalse(self.shown('[data-testid="amazon-q-waiting"]'))
        bubbles = self.texts(".amazon-q-bubble")
        self.assertEqual(bubbles[1:], ["Where do I keep my files?",
                                       "Amazon Q: Where do I keep my files?\nSuggested AWS services: Amazon S3"])
        self.fits_the_window('[data-testid="amazon-q"]')
        self.screenshot("amazon-q")


if __name__ == "__main__":
    unittest.main(verbosity=2)
