"""The real window against odd data and a full storage: a hostile backend stand-in (search results
whose members are objects, an answer nested 100,000 deep), a stored list holding such entries, a
security report whose score is nested 100,000 deep and one of 20,000 findings, and a local storage
filled by a long history. The window keeps showing the answers and stays usable. Run inside
tests/gui/run-in-session.sh (private X server, session bus, keyring, temporary HOME)."""

import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402
from chat_test import control  # noqa: E402
from gui_test import Backend  # noqa: E402

HOME = os.environ["HOME"]
WAIT = 120  # deadline of the waits below (not a measurement), for a machine busy with other work
DEPTH = 100_000
TOO_DEEP = "❌ 오류: 응답의 중첩이 너무 깊어 받을 수 없습니다 (최대 127단계)."
TOO_DEEP_VALUE = "[표시할 수 없는 값: 중첩이 127단계를 넘습니다]"
REPORT = os.path.join(HOME, "Documents", "ULVO", "Vexil", "ulvo-platform", "security_reports", "latest_report.json")
FILL = os.path.join(os.path.dirname(__file__), "..", "..", "web", "src", "test", "fill_storage.js")
TAB, ENTER = "\ue004", "\ue007"


def deep_json(inner):
    return "[" * DEPTH + inner + "]" * DEPTH


class OutsideDataInWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = Backend()
        cls.addClassCleanup(cls.backend.close)
        h.open_signed_in_window(cls, "gui-outside-token", {"username": "시험", "email": "outside@example.com"})

    def setUp(self):
        self.driver.execute("localStorage.removeItem('ulvo_chat_history');")
        self.reload()

    def reload(self):
        self.driver.refresh()
        h.wait_for(lambda: self.shown(".chat-view"), timeout=WAIT, what="the reloaded page")

    def shown(self, css):
        return h.shown(self.driver, css)

    def text(self, css):
        return self.driver.execute("return document.querySelector(arguments[0])?.innerText ?? '';", css)

    def wait_text(self, css, wanted):
        h.wait_for(lambda: wanted in self.text(css), timeout=WAIT,
                   what=f"{wanted[:80]!r} in {css}; the page shows {self.text('body')[:300]!r}")

    def stored_text(self):
        return self.driver.execute("return localStorage.getItem('ulvo_chat_history');")

    def send(self, text):
        self.driver.type(".input-text", text + "\ue007")  # Enter sends
        self.wait_text(".conversation-area", text)

    def usable(self):
        """The frame is drawn: the sidebar and the input box are shown."""
        self.assertTrue(self.shown('[data-testid="sidebar"]') and self.shown(".input-text"))

    def keys(self, *values):
        """Key presses to the page's focused element, as a user types them."""
        actions = [{"type": key, "value": value} for value in values for key in ("keyDown", "keyUp")]
        self.driver._call("POST", f"/session/{self.driver.session}/actions",
                          {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})

    def delete_entry(self, title):
        """As a keyboard user deletes an entry: its button is chosen, Tab reaches its delete button
        (shown while focused), Enter presses it."""
        self.driver.click(f'.history-entry[title="{title}"]')
        h.wait_for(lambda: self.driver.execute(
            "return document.activeElement?.getAttribute('title') === arguments[0];", title),
            timeout=WAIT, what=f"{title} focused")
        self.keys(TAB, ENTER)
        h.wait_for(lambda: not self.shown(f'.history-entry[title="{title}"]'), timeout=WAIT, what=f"{title} deleted")

    def test_search_results_whose_members_are_objects(self):
        control("/__control/fail", {"path": "/api/search/web", "status": 200, "body": {"results": [{
            "title": {"a": "vitest"}, "snippet": "vitest 사용법", "url": "https://docs.example.com/vitest",
            "source": {"name": "web"}, "date": {"y": 2024}}]}})
        self.send("vitest 사용법 알려주세요")
        for text in ['{"a":"vitest"}', '{"name":"web"}', '{"y":2024}']:
            self.wait_text('[data-testid="source-citations"]', text)
        self.wait_text(".answer-text", "vitest 사용법 알려주세요")
        self.usable()

    def test_an_answer_nested_too_deep_is_refused_and_the_next_send_works(self):
        control("/__control/fail", {"path": "/api/agent/vexil/query", "status": 200,
                                    "text": '{"result": {"content": ' + deep_json('"x"') + ', "tokens": 1}}'})
        self.send("깊은 답을 주세요")
        self.wait_text(".answer-text", TOO_DEEP)
        self.usable()
        self.assertEqual(json.loads(self.stored_text())[0]["response"], TOO_DEEP)
        self.send("다음 질문입니다")
        self.wait_text(".answer-text", "다음 질문입니다")
        self.assertEqual(len(json.loads(self.stored_text())[0]["messages"]), 4)

    def test_a_stored_list_with_deep_and_odd_entries(self):
        self.driver.execute("localStorage.setItem('ulvo_chat_history', arguments[0]);",
                            '[{"id": "1", "title": "깊은 항목", "date": "2024. 1. 6.", "input": "q", "response": '
                            + deep_json("1") + '}, {"id": 2, "title": {"t": "객체 제목"}, "date": "2024. 1. 5.", '
                            '"input": "q", "response": "r"}]')
        self.reload()
        self.driver.click('.history-entry[title="깊은 항목"]')
        self.wait_text(".answer-text", TOO_DEEP_VALUE)
        self.driver.click('.history-entry[title=\'{"t":"객체 제목"}\']')
        h.wait_for(lambda: self.text(".answer-text").strip() == "r", timeout=WAIT, what="the other entry")
        self.usable()

    def test_security_reports_nested_too_deep_and_large(self):
        os.makedirs(os.path.dirname(REPORT), exist_ok=True)
        findings = [{"file": f"f{i}.py", "line": 1, "severity": "HIGH", "pattern": "Generic API Key"}
                    for i in range(20_000)]
        secrets = json.dumps({"total_findings": len(findings), "findings": findings})
        with open(REPORT, "w", encoding="utf-8") as f:
            f.write('{"score": {"score": ' + deep_json("1") + ', "grade": "F"}, "secrets": ' + secrets
                    + ', "vulnerabilities": {"total_vulnerabilities": 0}, "generated_at": "2026-12-17T09:30:00Z"}')
        self.driver.click('button[title="기능 추가"]')
        items = self.driver.execute("return [...document.querySelectorAll('.add-menu-item')].map((e) => e.innerText);")
        index = next(i for i, label in enumerate(items) if "보안 · 터미널 · 로그" in label)
        self.driver.click(f".add-menu button.add-menu-item:nth-of-type({index + 1})")
        self.wait_text(".scan-card", f"{TOO_DEEP_VALUE}/100")
        self.wait_text('[data-testid="security-scan"]', "🔑 시크릿 (20000개)")
        rows = "return document.querySelectorAll('.scan-section .scan-row').length;"
        self.assertEqual(self.driver.execute(rows), 50)
        self.assertEqual(self.text(".scan-more"), "더 보기 (50개 · 남은 19,950개)")
        self.driver.click(".scan-more")
        h.wait_for(lambda: self.driver.execute(rows) == 100, timeout=WAIT, what="50 more findings")
        self.driver.click('[data-testid="overlay-layer"] [title="닫기"]')
        self.usable()

    def test_a_full_storage_keeps_the_answers_and_stores_again_once_there_is_room(self):
        with open(FILL, encoding="utf-8") as f:
            fill = f.read().replace("export function", "function", 1)
        filled = self.driver.execute(f"{fill}\nreturn fillHistoryNearQuota();")
        self.reload()
        before = self.stored_text()
        for n in (1, 2, 3):
            self.send(f"질문 {n}번입니다")
            self.wait_text(".answer-text", f"질문 {n}번입니다")
        notices = "return document.querySelectorAll('[data-testid=\"storage-notice\"]').length;"
        self.assertEqual(self.driver.execute(notices), 1)
        self.assertRegex(self.text('[data-testid="storage-notice"]'), re.compile("오래된 대화를 삭제하면 공간이"))
        self.assertEqual(self.stored_text(), before)
        self.assertNotIn("quota", self.text("body"))

        deleted = 0
        while self.stored_text() == before:
            self.assertLess(deleted, 10, "the list was not stored again")
            self.delete_entry(f"오래된 대화 {deleted}")
            deleted += 1
        h.wait_for(lambda: self.driver.execute(notices) == 0, timeout=WAIT, what="the notice to go")
        self.reload()
        stored = json.loads(self.stored_text())
        self.assertEqual(len(stored), filled["count"] - deleted + 1)
        self.assertEqual(len(stored[0]["messages"]), 6)


if __name__ == "__main__":
    unittest.main(verbosity=2)
