"""Workspace mode and the picture view in the real window: a workspace send runs its four steps to
the final answer of the stand-in backend; the Quellor persona draws a picture. Run inside
tests/gui/run-in-session.sh (private X server, session bus, keyring and HOME)."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402
from gui_test import Backend  # noqa: E402



class Workspace(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = Backend()
        cls.addClassCleanup(cls.backend.close)
        h.open_signed_in_window(cls, "gui-workspace-token", {"username": "작업공간", "email": "ws@example.com"})

    @classmethod
    def shown(cls, css):
        return h.shown(cls.driver, css)

    def click_text(self, css, text):
        found = h.click_found(self.driver, "[...document.querySelectorAll(arguments[0])]"
                              ".find((n) => n.textContent.includes(arguments[1]))", css, text)
        self.assertTrue(found, f"{css} with {text!r}")

    def send(self, text):
        self.driver.type("textarea.input-text", text + "\ue007")

    def test_a_workspace_send_runs_to_its_final_answer(self):
        self.driver.click('button[title="기능 추가"]')
        self.click_text(".add-menu-item", "ULVO Workspace 활성화")
        self.send("작업공간 질문입니다")
        h.wait_for(lambda: self.shown('[data-testid="workflow-steps"]'), what="the workflow steps")
        final = h.wait_for(lambda: self.driver.execute(
            "return document.querySelector('.workflow-final-text')?.innerText || null;"),
            timeout=30, what="the final answer")
        self.assertFalse(final.startswith("❌"), final)
        classes = self.driver.execute(
            "return [1, 2, 3, 4].map((n) => document.querySelector(`[data-testid=step-${n}]`).className);")
        self.assertTrue(all("completed" in c for c in classes), classes)
        self.assertTrue(self.shown('[data-testid="agent-pool-panel"]'))
        stored = json.loads(self.driver.execute("return localStorage.getItem('ulvo_chat_history');"))
        self.assertEqual(stored[0]["response"], final)

        # Back to chat mode, then the picture persona shows its drawing for the same conversation.
        self.driver.click('button[title="기능 추가"]')
        self.click_text(".add-menu-item", "ULVO Workspace 비활성화")
        self.driver.click(".persona-badge")
        self.click_text(".persona-tab", "확장 모델")
        self.click_text(".persona-option", "Quellor")
        h.wait_for(lambda: self.shown(".image-svg svg"), what="the picture")
        self.assertIn("스타일: 풍경", self.driver.execute("return document.querySelector('.image-info').innerText;"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
