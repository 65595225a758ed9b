"""The ecosystem manager view in the real window: a project added through the native folder
picker, an agent installed and an OAuth service set up against the stand-in platform, and the
page's alert and confirm boxes shown as dialogs of the window and answered there. Run inside
tests/gui/run-in-session.sh (private X server, session bus, keyring and temporary HOME)."""

import base64
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402
from gui_test import Backend, install_fake_opener  # noqa: E402

HOME = os.environ["HOME"]
REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
STORES = os.path.join(HOME, ".ulvo", "ecosystem")
RECORD = os.path.join(HOME, "platform-calls.jsonl")


def platform_root():
    """A platform root with the stand-in's modules, the app's working directory one level below it
    (the platform children run in that directory's parent), and `python3.12` on PATH."""
    root = os.path.join(HOME, "platform")
    desktop = os.path.join(root, "desktop")
    os.makedirs(desktop, exist_ok=True)
    link = os.path.join(root, "src")
    if not os.path.exists(link):
        os.symlink(os.path.join(REPO, "standins", "platform", "src"), link)
    bin_dir = os.path.join(HOME, "python-bin")
    os.makedirs(bin_dir, exist_ok=True)
    python = os.path.join(bin_dir, "python3.12")
    if not os.path.exists(python):
        os.symlink(sys.executable, python)
    os.environ["PATH"] = bin_dir + os.pathsep + os.environ["PATH"]
    os.environ["PYTHONDONTWRITEBYTECODE"] = "1"
    os.environ["ULVO_STANDIN_RECORD"] = RECORD
    return desktop


def read_json(name):
    with open(os.path.join(STORES, name), encoding="utf-8") as f:
        return json.load(f)


def platform_calls(entry):
    if not os.path.exists(RECORD):
        return []
    with open(RECORD, encoding="utf-8") as f:
        return [call for call in map(json.loads, f) if call["entry"] == entry]


class EcosystemView(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = Backend()
        cls.addClassCleanup(cls.backend.close)
        install_fake_opener()
        # The driver starts the application in its own working directory.
        os.chdir(platform_root())
        cls.driver = h.WebDriver()
        cls.addClassCleanup(cls.driver.close)
        cls.window = cls.driver.main_window()
        cls.sign_up_and_open_the_view()

    @classmethod
    def sign_up_and_open_the_view(cls):
        d = cls.driver
        h.wait_for(lambda: cls.shown(".auth-form"), what="the log-in form")
        d.click(".auth-switch .link-button")
        h.wait_for(lambda: d.execute("return document.querySelector('.auth-form h2')?.textContent;") == "회원가입",
                   what="the sign-up form")
        for n, text in enumerate(["생태계", "eco@example.com", "secret-123", "secret-123"], start=1):
            d.type(f".auth-form label:nth-of-type({n}) input", text)
        d.click(".auth-submit")
        h.wait_for(lambda: cls.shown(".chat-view"), what="the chat frame")
        # The third entry; its label follows the web view's language.
        d.click(".sidebar-nav .nav-item:nth-child(3)")
        h.wait_for(lambda: cls.shown('[data-testid="ecosystem-view"]'), what="the ecosystem view")

    @classmethod
    def shown(cls, css):
        return h.shown(cls.driver, css)

    # The page's dialogs through WebDriver's user-prompt endpoints.
    def prompt_text(self):
        try:
            return self.driver._call("GET", f"/session/{self.driver.session}/alert/text")
        except AssertionError as failure:
            if "no such alert" in str(failure):
                return None
            raise

    def answer_prompt(self, expected, accept=True):
        text = h.wait_for(self.prompt_text, timeout=60, what=f"the dialog {expected!r}")
        self.assertEqual(text, expected)
        self.driver._call("POST", f"/session/{self.driver.session}/alert/{'accept' if accept else 'dismiss'}", {})
        # Closed, or already followed by the next one.
        h.wait_for(lambda: self.prompt_text() != expected, what="the dialog to close")

    def click_text(self, css, text):
        """Clicks the element matching css whose text is `text` (through the page, as a user's click)."""
        element = self.driver.execute("""
            const [css, text] = arguments;
            return [...document.querySelectorAll(css)].find((e) => e.textContent.trim() === text.trim()) ?? null;""", css, text)
        self.assertIsNotNone(element, f"{css} with text {text!r}")
        key = next(iter(element))
        self.driver._call("POST", f"/session/{self.driver.session}/element/{element[key]}/click", {})

    def tab(self, key):
        self.driver.click(f'.eco-tabs .eco-tab[data-tab="{key}"]')

    def sub_tab(self, key):
        self.driver.click(f'.eco-subtabs .eco-tab[data-tab="{key}"]')

    def texts(self, css):
        return self.driver.execute("return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim());", css)

    def test_1_project_through_the_folder_picker(self):
        folder = os.path.join(HOME, "projects", "vexil-app")
        os.makedirs(folder, exist_ok=True)
        self.tab("projects")
        h.wait_for(lambda: "ULVO Platform" in self.driver.execute("return document.body.innerText;"),
                   what="the built-in projects")
        self.click_text(".eco-add-card span", "새 프로젝트 추가")
        dialog = h.window_named("새 프로젝트 폴더 선택")
        h.focus_window(dialog)
        h.keys("ctrl+l")
        h.xdotool("type", "--delay", "0", folder)
        # Return opens the typed folder, then chooses it. The chooser completes typed paths in the
        # background and may swallow an early key, so Return is pressed until the dialog has gone.
        # Looked for before each key, so no late Return reaches the page's add button.
        h.wait_for(lambda: not h.visible_windows("새 프로젝트 폴더 선택") or h.keys("Return"), timeout=30,
                   interval=0.5, what="the folder picker to close")
        h.wait_for(lambda: "vexil-app" in self.texts(".project-card .eco-card-title"), timeout=60,
                   what="the new project's card")
        self.assertIn(folder, self.texts(".project-card .eco-path"))
        stored = read_json("projects.json")
        self.assertEqual(stored, [{"id": "proj_1", "name": "vexil-app", "path": folder,
                                   "description": "ULVO Vexil 자율 코딩 프로젝트"}])

    def test_2_install_an_agent_against_the_platform(self):
        self.tab("extensions")
        h.wait_for(lambda: "Architect Agent" in self.texts(".discovered-agent .eco-card-title"), timeout=60,
                   what="the discovered agents")
        self.driver.click('.discovered-agent[data-agent="agent_architect"] .eco-button')
        self.answer_prompt("✅ Architect Agent 에이전트가 설치되었습니다.")
        badge = '.discovered-agent[data-agent="agent_architect"] .eco-badge'
        h.wait_for(lambda: self.texts(badge) == ["설치됨"], timeout=60, what="the installed badge")
        self.assertEqual(read_json("agents.json"), {"agent_architect": "installed"})
        self.assertEqual([c["args"] for c in platform_calls("ecosystem.install_agent")], [["agent_architect"]])

    def test_3_oauth_service_appears(self):
        self.tab("extensions")
        self.sub_tab("oauth")
        self.driver.click('.oauth-tile[data-service="github"]')
        h.wait_for(lambda: self.shown('[data-testid="oauth-form"]'), what="the OAuth form")
        # Saved with a field missing: the alert says so and is dismissed in the window.
        self.click_text(".oauth-form .eco-button", "설정 저장")
        self.answer_prompt("Client ID와 Secret을 모두 입력하세요.", accept=False)
        secret = "gh-secret-한글-9"
        self.driver.type(".oauth-form label:nth-of-type(1) input", "client-42")
        self.driver.type(".oauth-form label:nth-of-type(2) input", secret)
        self.click_text(".oauth-form .eco-button", "설정 저장")
        self.answer_prompt("✅ GITHUB OAuth 설정이 완료되었습니다.")
        h.wait_for(lambda: "GITHUB" in self.texts(".oauth-card .eco-card-title"), timeout=60,
                   what="the connected service")
        self.assertEqual(self.texts('.oauth-card[data-service="github"] .eco-chip'), ["repo", "read:user"])
        self.assertIn("설정됨", self.texts('.oauth-tile[data-service="github"]')[0])
        self.assertFalse(self.shown('[data-testid="oauth-form"]'))
        self.assertEqual(read_json("oauth_credentials.json")["github"]["client_secret"], secret)
        # The secret reaches the platform function, never the child's command line.
        calls = platform_calls("ecosystem.setup_oauth_connector")
        self.assertEqual([c["args"] for c in calls], [["github", "client-42", secret]])
        self.assertNotIn(secret, json.dumps(calls[0]["argv"], ensure_ascii=False))

    def test_4_confirm_answered_in_the_window(self):
        self.tab("extensions")
        self.sub_tab("agents")
        if not self.shown('[data-testid="provider-form"]'):
            self.click_text(".eco-section-head .eco-button", "에이전트 추가")
        # The stand-in detects GPT-4, so the OpenAI tile can be chosen.
        h.wait_for(lambda: self.driver.execute(
            "return document.querySelector('[data-provider=\"openai\"]')?.disabled === false;"),
            timeout=60, what="the OpenAI tile")
        self.driver.click('[data-provider="openai"]')
        self.driver.type('.provider-form input[type="password"]', "sk-test-1")
        self.click_text(".provider-form .eco-button", "추가")
        self.answer_prompt("✅ GPT-4 에이전트가 추가되었습니다!")
        self.driver.click('[data-testid="provider-agent"] .eco-icon-button')
        self.answer_prompt("이 에이전트를 제거하시겠습니까?", accept=False)
        self.assertEqual(len(self.texts('[data-testid="provider-agent"]')), 1)
        self.driver.click('[data-testid="provider-agent"] .eco-icon-button')
        self.answer_prompt("이 에이전트를 제거하시겠습니까?", accept=True)
        self.answer_prompt("✅ 에이전트가 제거되었습니다.")
        self.assertEqual(self.texts('[data-testid="provider-agent"]'), [])

    def test_5_every_tab_renders_and_fits(self):
        for key, marker in [("analysis", "analysis-tab"), ("productivity", "image-studio"), ("extensions", "extensions-tab")]:
            with self.subTest(tab=key):
                self.tab(key)
                h.wait_for(lambda: self.shown(f'[data-testid="{marker}"]'), what=key)
        for key, marker in [("skills", "skills-tab"), ("connectors", "connectors-tab"), ("apps", "apps-tab")]:
            with self.subTest(tab=key):
                self.sub_tab(key)
                h.wait_for(lambda: self.shown(f'[data-testid="{marker}"]'), what=key)
        h.wait_for(lambda: len(self.texts(".app-card")) == 10, timeout=60, what="the ten catalog apps")
        # The view scrolls inside the window instead of spilling out of it.
        widths = self.driver.execute("""
            const v = document.querySelector('.ecosystem-view');
            return [v.scrollWidth, v.clientWidth, v.scrollHeight > v.clientHeight];""")
        self.assertLessEqual(widths[0], widths[1])
        # WebKit's own rendering of the view, whatever the X server shows of a composited window.
        picture = base64.b64decode(self.driver._call("GET", f"/session/{self.driver.session}/screenshot"))
        self.assertEqual(picture[:8], b"\x89PNG\r\n\x1a\n")
        target = os.environ.get("ULVO_SCREENSHOT_ECOSYSTEM", os.path.join(HOME, "ecosystem.png"))
        with open(target, "wb") as f:
            f.write(picture)


if __name__ == "__main__":
    unittest.main(verbosity=2)
