"""The chat in the real window, against the backend stand-in: a send shows the answer and its
sources, a patch in an answer is applied through the launcher stand-in, the app-control box follows
the settings switch, a requested presentation is saved in the download folder, and one End shows
the last line of a long answer or question. Run inside
tests/gui/run-in-session.sh (private X server, session bus, keyring, temporary HOME)."""

import base64
import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402
from gui_test import Backend  # noqa: E402

HOME = os.environ["HOME"]
# Deadlines of the waits below (not measurements): generous, for a machine busy with other work.
WAIT = 120
LAUNCHER = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", "..", "standins", "platform", "ulvo.sh"))


def control(path, body):
    """POSTs to the backend stand-in directly (its control endpoints and its API)."""
    request = urllib.request.Request(f"http://127.0.0.1:{Backend.PORT}{path}", data=json.dumps(body).encode(),
                                     method="POST", headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=30) as response:
        return json.loads(response.read())


def answer_next_query_with(text):
    control("/__control/fail", {"path": "/api/agent/vexil/query", "status": 200,
                                "body": {"success": True, "result": text}})


def long_answer(size, marker):
    """An answer of about `size` bytes whose lines wrap in the window (Korean and English sentences
    of several lengths, code), with `marker` as its last line."""
    lines, total, i = [], 0, 0
    while total < size:
        if i % 3 == 0:
            line = f"{i}. 답변 줄 {i}: 설명과 예시를 담은 문장입니다. " * (1 + i % 4)
        elif i % 3 == 1:
            line = f"{i} The quick brown fox jumps over the lazy dog, then more words follow. " * (1 + i % 3)
        else:
            line = f"    code_{i} = compute(value_{i}, other) + 1"
        lines.append(line)
        total += len(line.encode()) + 1
        i += 1
    return "\n".join(lines + [marker])


# Whether the answer ending in arguments[0] is shown, whether the chat's scroll box is at its end
# with the end of that answer's last block in sight, where the box is scrolled, and how many of
# the answer's blocks have a guessed height.
LAST_LINE_SHOWN = """
const box = document.querySelector('.chat-scroll');
const blocks = [...document.querySelectorAll('.answer-block')];
const state = {answered: false, shown: false, top: box.scrollTop, height: box.scrollHeight,
               guessed: `${blocks.filter((b) => b.style.containIntrinsicSize).length} of ${blocks.length}`,
               focus: document.activeElement?.className, selected: getSelection().anchorNode?.parentElement?.className};
const end = blocks.at(-1);
if (!end || !end.textContent.trimEnd().endsWith(arguments[0])) return state;
const block = end.getBoundingClientRect(), view = box.getBoundingClientRect();
const atEnd = box.scrollHeight - box.clientHeight - box.scrollTop <= 1;
return {...state, answered: true, shown: atEnd && block.bottom > view.top && block.bottom <= view.bottom};
"""


def install_fake_osascript(bin_dir, record):
    """osascript is macOS's; a stand-in first on PATH writes each argument on its own line."""
    os.makedirs(bin_dir, exist_ok=True)
    path = os.path.join(bin_dir, "osascript")
    with open(path, "w") as f:
        f.write(f'#!/bin/sh\nfor a in "$@"; do printf "%s\\n--\\n" "$a"; done > "{record}"\necho ran-by-fake\n')
    os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)


class ChatInWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A user's environment: no rendering switches for the web view.
        for name in [n for n in os.environ if n.startswith("WEBKIT_")]:
            del os.environ[name]
        # The launcher is found next to the working directory's parent (../ulvo.sh), and a patch
        # runs in that parent: lay both out in a fresh folder.
        cls.work = tempfile.mkdtemp(prefix="chat-", dir=HOME)
        cls.app_dir = os.path.join(cls.work, "app")
        os.makedirs(cls.app_dir)
        os.symlink(LAUNCHER, os.path.join(cls.work, "ulvo.sh"))
        cls.osascript_record = os.path.join(cls.work, "osascript-args.txt")
        install_fake_osascript(os.path.join(cls.work, "bin"), cls.osascript_record)
        os.environ["PATH"] = os.path.join(cls.work, "bin") + os.pathsep + os.environ["PATH"]
        os.chdir(cls.app_dir)

        cls.backend = Backend()
        cls.addClassCleanup(cls.backend.close)
        cls.driver = h.WebDriver()
        cls.addClassCleanup(cls.driver.close)
        cls.page = h.Page(cls.driver)
        cls.sign_up()

    @classmethod
    def sign_up(cls):
        h.wait_for(lambda: cls.shown(".auth-form"), timeout=WAIT, what="the log-in form")
        cls.driver.click(".auth-switch .link-button")
        h.wait_for(lambda: cls.driver.execute("return document.querySelector('.auth-form h2')?.textContent;") == "회원가입",
                   timeout=WAIT, what="the sign-up form")
        for n, text in enumerate(["채팅시험", "chat@example.com", "secret-1", "secret-1"], start=1):
            cls.driver.type(f".auth-form label:nth-of-type({n}) input", text)
        cls.driver.click(".auth-submit")
        h.wait_for(lambda: cls.shown(".chat-view"), timeout=WAIT, what="the chat view")

    @classmethod
    def shown(cls, css):
        return h.shown(cls.driver, css)

    def text_of(self, css):
        return self.driver.execute("return document.querySelector(arguments[0])?.textContent ?? null;", css)

    def stored(self):
        return json.loads(self.driver.execute("return localStorage.getItem('ulvo_chat_history') ?? '[]';"))

    def new_chat_and_send(self, text):
        self.driver.click(".sidebar-nav .nav-item:first-child")
        h.wait_for(lambda: self.shown(".greeting"), timeout=WAIT, what="a new conversation")
        self.driver.type(".input-text", text + "\ue007")  # Enter sends

    def alert_text(self):
        session = f"/session/{self.driver.session}"

        def read():
            try:
                return self.driver._call("GET", f"{session}/alert/text")
            except AssertionError:
                return None

        text = h.wait_for(read, timeout=WAIT, what="an alert")
        self.driver._call("POST", f"{session}/alert/accept", {})
        return text

    def test_a_send_shows_the_answer_and_its_sources(self):
        before = len(self.stored())
        self.new_chat_and_send("vitest 사용법 알려주세요")
        h.wait_for(lambda: "답변을 준비했습니다" in (self.text_of(".answer-text") or ""), timeout=WAIT, what="the answer")
        self.assertIn('질문 "vitest 사용법 알려주세요"', self.text_of(".answer-text"))
        count = "return document.querySelectorAll('[data-testid=source-citations] .source-item').length;"
        self.assertEqual(self.driver.execute(count), 5)
        stored = self.stored()
        self.assertEqual(len(stored), before + 1)
        self.assertEqual(stored[0]["input"], "vitest 사용법 알려주세요")
        self.assertEqual(self.driver.execute("return document.querySelector('.input-text').value;"), "")
        target = os.environ.get("ULVO_SCREENSHOT", os.path.join(HOME, "screenshot.png")).replace(".png", "-chat.png")
        window = self.driver.main_window(timeout=WAIT)
        subprocess.run(["import", "-window", window, target], check=True, timeout=60)

    def entry(self, title):
        """The sidebar entry of the conversation with this title, as a selector."""
        index = self.driver.execute("""
            const titles = [...document.querySelectorAll('.history-item .history-title')].map((e) => e.textContent);
            return titles.indexOf(arguments[0]);""", title)
        self.assertGreaterEqual(index, 0, f"no conversation {title!r} in the sidebar")
        return f".history-item:nth-child({index + 1}) .history-entry"

    def test_a_slow_answer_is_shown_only_under_its_own_conversation(self):
        self.new_chat_and_send("먼저 끝난 대화")
        h.wait_for(lambda: self.stored() and self.stored()[0]["input"] == "먼저 끝난 대화"
                   and len(self.stored()[0]["messages"]) == 2, timeout=WAIT, what="the first answer")
        # The stand-in holds the next answer back while the user looks at the other conversation.
        control("/__control/fail", {"path": "/api/agent/vexil/query", "mode": "delay", "ms": 4000})
        self.new_chat_and_send("느리게 답하는 질문")
        self.driver.click(self.entry("먼저 끝난 대화"))
        h.wait_for(lambda: any(m["role"] == "assistant" and "느리게 답하는 질문" in m["content"]
                               for c in self.stored() for m in c.get("messages", [])),
                   timeout=WAIT, what="the slow answer to be filed")
        self.driver.execute("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));")
        self.assertEqual(self.text_of(".user-bubble"), "먼저 끝난 대화")
        self.assertNotIn("느리게 답하는 질문", self.text_of(".chat-column"))
        self.assertFalse(self.shown("[data-testid=working-text]"))
        self.driver.click(self.entry("느리게 답하는 질문"))
        h.wait_for(lambda: "느리게 답하는 질문" in (self.text_of(".answer-text") or ""), timeout=WAIT,
                   what="the slow answer under its own conversation")
        self.assertFalse(self.shown("[data-testid=working-text]"))

    def test_a_patch_in_an_answer_is_applied_through_the_launcher(self):
        notes = os.path.join(self.work, "notes.txt")
        with open(notes, "w") as f:
            f.write("first line\nold line\n")
        answer_next_query_with("변경 제안입니다.\nnotes.txt\n<<<< SEARCH\nold line\n====\nnew line\n>>>> REPLACE")
        self.new_chat_and_send("패치를 만들어 주세요")
        h.wait_for(lambda: self.shown("[data-testid=patch-box]"), timeout=WAIT, what="the patch box")
        self.driver.click(".patch-button")
        self.assertEqual(self.alert_text(), "patched: notes.txt")
        with open(notes) as f:
            self.assertEqual(f.read(), "first line\nnew line\n")

    def set_app_control(self, on):
        config = self.page.invoke("load_config")["ok"]
        config["enableOmniControl"] = on
        self.assertEqual(self.page.invoke("save_config", {"config": config}), {"ok": None})

    def test_app_control_follows_the_settings_switch(self):
        script = "display dialog \"it's `date` $HOME\"\nbeep"
        block = f"앱을 제어합니다.\n<<<< APP_CONTROL\n{script}\n>>>>"
        for on in (False, True):
            with self.subTest(switch=on):
                self.set_app_control(on)
                answer_next_query_with(block)
                self.new_chat_and_send(f"앱 제어 {on}")
                h.wait_for(lambda: self.shown("[data-testid=app-control-box]"), timeout=WAIT, what="the app-control box")
                if not on:
                    h.wait_for(lambda: "꺼져 있습니다" in (self.text_of("[data-testid=app-control-off]") or ""),
                               timeout=WAIT, what="the switch-off note")
                    self.assertFalse(self.shown(".app-control-button"))
                    continue
                h.wait_for(lambda: self.shown(".app-control-button"), timeout=WAIT, what="the Execute button")
                self.driver.click(".app-control-button")
                self.assertEqual(self.alert_text(), "실행 결과:\nran-by-fake\n")
                with open(self.osascript_record) as f:
                    self.assertEqual(f.read(), f"-e\n--\n{script}\n--\n")
        self.assertTrue(os.path.exists(self.osascript_record))

    def test_a_presentation_is_saved_in_the_download_folder(self):
        downloads = os.path.join(HOME, "Downloads")
        topic = "투자 발표 슬라이드 만들어줘"
        expected = control("/api/presentation/generate", {
            "topic": topic, "audience": "investor", "num_slides": 10, "file_content": "", "use_file_context": False})
        self.assertTrue(re.fullmatch(r"presentation_[0-9a-f]{8}\.pptx", expected["filename"]), expected["filename"])
        target = os.path.join(downloads, expected["filename"])
        self.assertFalse(os.path.exists(target))
        self.new_chat_and_send(topic)

        def saved():
            # The name is reserved by an empty file first; done when the whole deck is there.
            if not os.path.exists(target):
                return None
            with open(target, "rb") as f:
                data = f.read()
            return data if data == base64.b64decode(expected["pptx_base64"]) else None

        h.wait_for(saved, timeout=WAIT, what=f"{target} with the deck")
        h.wait_for(lambda: "✅ 완료!" in (self.text_of("[data-testid=working-text]") or ""), timeout=WAIT, what="the done text")
        self.assertEqual(sorted(n for n in os.listdir(downloads) if n.endswith(".pptx")), [expected["filename"]])

    def test_a_presentation_download_says_what_became_of_the_file(self):
        downloads = os.path.join(HOME, "Downloads")
        deck = control("/api/presentation/generate", {
            "topic": "긴 이름 발표 슬라이드", "audience": "team", "num_slides": 3, "file_content": "",
            "use_file_context": False})
        # A name longer than the file system takes (300 bytes before the extension) is saved shortened.
        long_name = "발" * 100 + ".pptx"
        shortened = "발" * 83 + ".pptx"  # 249 bytes of whole characters, then the extension
        done_text = "✅ 완료!\n\n📊 3개 슬라이드\n📁 파일이 다운로드되었습니다\n\n회의/미팅에서 바로 사용할 수 있습니다!"
        failed_text = "❌ 다운로드 실패: Not a directory (os error 20)"
        os.makedirs(downloads, exist_ok=True)
        cases = [("saved", long_name, done_text), ("no folder to save in", "blocked.pptx", failed_text)]
        for case, name, text in cases:
            with self.subTest(case=case):
                control("/__control/fail", {"path": "/api/presentation/generate", "status": 200,
                                            "body": {**deck, "filename": name}})
                blocked = text == failed_text
                if blocked:
                    os.rename(downloads, downloads + ".away")
                    with open(downloads, "w") as f:
                        f.write("a file where the folder belongs")
                try:
                    self.new_chat_and_send("발표 슬라이드 만들어줘")
                    # The text before this send differs from the one awaited: no stale match.
                    h.wait_for(lambda: self.text_of("[data-testid=working-text]") == text,
                               timeout=WAIT, what=f"the working text {text!r}")
                finally:
                    if blocked:
                        os.remove(downloads)
                        os.rename(downloads + ".away", downloads)
        with open(os.path.join(downloads, shortened), "rb") as f:
            self.assertEqual(f.read(), base64.b64decode(deck["pptx_base64"]))
        os.remove(os.path.join(downloads, shortened))  # the other presentation test counts the decks
        self.assertFalse(os.path.exists(os.path.join(downloads, "blocked.pptx")))

    def send_pasted(self, question):
        """A new conversation whose question is pasted (a real Ctrl+C in a text box of its own,
        then Ctrl+V in the input box) and sent with Enter."""
        self.driver.click(".sidebar-nav .nav-item:first-child")
        h.wait_for(lambda: self.shown(".greeting"), timeout=WAIT, what="a new conversation")
        self.driver.execute("""
const box = document.createElement('textarea');
box.id = 'test-clip';
box.style.cssText = 'position:fixed;left:0;top:0;width:40px;height:40px;opacity:0.01;z-index:99';
box.value = arguments[0];
document.body.append(box);
box.focus();
box.select();""", question)
        self.driver.type("#test-clip", "\ue009c\ue009")
        self.driver.execute("document.getElementById('test-clip').remove();")
        self.driver.click(".input-text")
        self.driver.type(".input-text", "\ue009v\ue009")
        length = len(question.encode("utf-16-le")) // 2
        h.wait_for(lambda: self.driver.execute("return document.querySelector('.input-text').value.length;") == length,
                   timeout=WAIT, what="the pasted question")
        self.driver.type(".input-text", "\ue007")  # Enter sends

    def test_one_end_shows_the_last_line_of_a_long_text(self):
        """The blocks of a long answer or question off screen are taken for a guessed height until
        laid out: one End shows the conversation's last line at once, however its lines wrap."""
        window = self.driver.main_window(timeout=WAIT)
        cases = [
            ("1 MB answer", None, 1_000_000),
            ("100 KB answer", None, 100_000),
            ("100 KB question, short answer", 100_000, None),
        ]
        for what, question_size, answer_size in cases:
            with self.subTest(what):
                marker = f"마지막 줄 {what}"
                # No sources: the answer's last line is the end of the conversation.
                control("/__control/fail", {"path": "/api/search/web", "status": 503, "body": {"detail": "off"}})
                answer_next_query_with(long_answer(answer_size, marker) if answer_size else marker)
                if question_size:
                    self.send_pasted(long_answer(question_size, f"질문 끝 {what}"))
                else:
                    self.new_chat_and_send(f"긴 답변 {what}")
                h.wait_for(lambda: self.driver.execute(LAST_LINE_SHOWN, marker)["answered"], timeout=WAIT,
                           what="the answer")
                self.driver.click(".answer-block")
                h.focus_window(window)
                h.keys("Home")
                h.wait_for(lambda: self.driver.execute(LAST_LINE_SHOWN, marker)["top"] == 0, timeout=WAIT,
                           what="the conversation's start")
                h.keys("End")
                h.wait_for(lambda: self.driver.execute(LAST_LINE_SHOWN, marker)["shown"], timeout=30,
                           what=f"the last line after one End: {self.driver.execute(LAST_LINE_SHOWN, marker)}")
                # Still there once the blocks around it have been laid out.
                self.driver.execute("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));")
                self.assertTrue(self.driver.execute(LAST_LINE_SHOWN, marker)["shown"])

if __name__ == "__main__":
    unittest.main(verbosity=2)
