"""Voice input in the real window, driven with WebDriver's pointer: the voice layer covers the whole
window with only the voice button above it, the button cycles input, output and off, the web
view's missing speech recognition is reported readably on the layer, and a click on the layer where
the sidebar is closes it without reaching the sidebar or sending what is heard afterwards. Run inside
tests/gui/run-in-session.sh (private X server, session bus, keyring and HOME)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402

WAIT = 60
WORKSPACE_ITEM = ".sidebar-nav .nav-item:nth-child(2)"

# A stand-in for the web view's recognizer, put in place from the test: it records the page's
# recognitions and delivers a heard sentence as a real one would, also after it was stopped.
RECOGNITION_STAND_IN = """
    class StandInRecognition {
        constructor() { this.starts = 0; this.stops = 0; window.__recognitions.push(this); }
        start() { this.starts += 1; setTimeout(() => this.onstart?.(), 0); }
        stop() { this.stops += 1; setTimeout(() => this.onend?.(), 0); }
        hear(transcript) {
            this.onresult?.({ resultIndex: 0, results: [Object.assign([{ transcript }], { isFinal: true })] });
        }
    }
    window.__recognitions = [];
    window.__platformRecognition = [window.SpeechRecognition, window.webkitSpeechRecognition];
    window.SpeechRecognition = StandInRecognition;
    window.webkitSpeechRecognition = StandInRecognition;
"""
PLATFORM_RECOGNITION = """
    [window.SpeechRecognition, window.webkitSpeechRecognition] = window.__platformRecognition;
    if (window.SpeechRecognition === undefined) delete window.SpeechRecognition;
    if (window.webkitSpeechRecognition === undefined) delete window.webkitSpeechRecognition;
"""


class VoiceInWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A user's environment: no rendering switches for the web view.
        for name in [n for n in os.environ if n.startswith("WEBKIT_")]:
            del os.environ[name]
        h.open_signed_in_window(cls, "gui-voice-token", {"username": "음성", "email": "voice@example.com"})

    def tearDown(self):
        # Every test starts from voice off in the chat view.
        if self.shown("[data-testid=voice-visualizer]"):
            self.driver.click(".voice-button")
        h.wait_for(lambda: self.title_of(".voice-button") == "음성 입력 활성화", what="voice off")

    def shown(self, css):
        return h.shown(self.driver, css)

    def title_of(self, css):
        return self.driver.execute("return document.querySelector(arguments[0])?.title ?? null;", css)

    def text_of(self, css):
        return self.driver.execute("return document.querySelector(arguments[0])?.textContent ?? null;", css)

    def centre(self, css):
        return self.driver.execute("""
            const r = document.querySelector(arguments[0]).getBoundingClientRect();
            return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];""", css)

    def hit_at(self, point):
        """What the page hit-tests at a point of the window."""
        return self.driver.execute("""
            const hit = document.elementFromPoint(arguments[0], arguments[1]);
            if (hit?.closest('.voice-button')) return 'voice button';
            if (hit?.closest('[role=alert]')) return 'voice error';
            if (hit?.closest('[data-testid=voice-visualizer]')) return 'voice layer';
            return hit?.className || hit?.tagName || null;""", *point)

    def click_at(self, point):
        """A click of WebDriver's pointer at a point of the window, whatever lies there."""
        x, y = point
        self.driver._call("POST", f"/session/{self.driver.session}/actions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "origin": "viewport", "x": x, "y": y, "duration": 0},
                        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})
        self.driver._call("DELETE", f"/session/{self.driver.session}/actions")

    def label(self):
        return self.text_of("[data-testid=voice-visualizer] [role=status]")

    def test_input_covers_the_window_reports_the_missing_recognition_and_cycles_with_the_pointer(self):
        h.wait_for(lambda: self.shown(".greeting"), timeout=WAIT, what="the chat view")
        workspace, profile, voice = self.centre(WORKSPACE_ITEM), self.centre(".profile"), self.centre(".voice-button")
        self.driver.click(".voice-button")
        h.wait_for(lambda: self.shown("[data-testid=voice-visualizer]"), timeout=WAIT, what="the voice layer")
        size = self.driver.execute("""
            const r = document.querySelector('[data-testid=voice-visualizer]').getBoundingClientRect();
            return [r.x, r.y, r.width, r.height, innerWidth, innerHeight];""")
        self.assertEqual(size[:4], [0, 0, size[4], size[5]])
        self.assertEqual([self.hit_at(workspace), self.hit_at(profile), self.hit_at(voice)],
                         ["voice layer", "voice layer", "voice button"])

        # This web view has no speech recognition: the layer says so, readably, and that it stopped.
        error = h.wait_for(lambda: self.text_of("[data-testid=voice-visualizer] [role=alert]"), timeout=WAIT,
                           what="the recognition error on the layer")
        self.assertTrue(error.startswith("음성 인식 오류: "), error)
        self.assertEqual(self.label(), "음성 인식이 중지되었습니다")
        box = self.driver.execute("""
            const r = document.querySelector('[data-testid=voice-visualizer] [role=alert]').getBoundingClientRect();
            return [r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
                    Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];""")
        self.assertTrue(box[0], "the error lies partly outside the window")
        self.assertEqual(self.hit_at(box[1:]), "voice error")
        self.assertEqual(self.title_of(".voice-button"), "음성 출력으로 전환")

        # The driver's own hit test agrees: the sidebar cannot be clicked through the layer.
        with self.assertRaisesRegex(AssertionError, "intercepted"):
            self.driver.click(WORKSPACE_ITEM)

        self.driver.click(".voice-button")
        h.wait_for(lambda: self.label() == "음성 출력 중...", timeout=WAIT, what="output mode")
        self.driver.click(".voice-button")
        h.wait_for(lambda: not self.shown("[data-testid=voice-visualizer]"), timeout=WAIT, what="voice off")
        self.assertEqual(self.title_of(".voice-button"), "음성 입력 활성화")

    def test_a_click_on_the_layer_where_the_sidebar_is_closes_it_and_sends_nothing_heard_later(self):
        h.wait_for(lambda: self.shown(".greeting"), timeout=WAIT, what="the chat view")
        workspace = self.centre(WORKSPACE_ITEM)
        self.driver.execute(RECOGNITION_STAND_IN)
        try:
            self.driver.click(".voice-button")
            h.wait_for(lambda: self.driver.execute("return window.__recognitions.at(-1)?.starts === 1;"),
                       timeout=WAIT, what="listening")
            h.wait_for(lambda: self.label() == "음성 입력 중...", timeout=WAIT, what="the listening label")
            self.click_at(workspace)
            h.wait_for(lambda: not self.shown("[data-testid=voice-visualizer]"), timeout=WAIT,
                       what="the layer to close")
            self.assertEqual(self.driver.execute("return window.__recognitions.at(-1).stops;"), 1)
            self.driver.execute("window.__recognitions.at(-1).hear('늦게 들린 문장');")
            self.assertEqual(self.driver.execute("return document.querySelector('.input-text').value;"), "")
            self.assertIsNone(self.driver.execute("return localStorage.getItem('ulvo_chat_history');"))
            # The click stayed on the layer: the chat view is still shown.
            self.assertTrue(self.shown(".greeting"))
            active = self.driver.execute("return document.querySelector('.sidebar-nav .nav-item.active')?.title;")
            self.assertNotEqual(active, "Workspace")
        finally:
            self.driver.execute(PLATFORM_RECOGNITION)


if __name__ == "__main__":
    unittest.main(verbosity=2)
