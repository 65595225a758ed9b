"""Every view fits the specified 800x600 window or scrolls: each control, heading and text of a
view can be brought into sight by scrolling what the user can scroll, and is then neither outside
the window nor cut by a box that hides its overflow. Runs in the real window (WebDriver), inside
tests/gui/run-in-session.sh, with the backend stand-in on the page's fixed port."""

import json
import os
import sys
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402
import gui_test as g  # noqa: E402

# What a user reads or uses in a view.
CONTENT = "button, input, textarea, select, a, h1, h2, h3, h4, p, label, img, li, [role=alert]"

# Scrolls, as a user could, every box between the element and the window that lets the user
# scroll it (overflow auto or scroll), then tells where the element is still out of sight:
# outside the window, or cut by a box that hides its overflow (hidden, clip, or a scroll box too
# small to show it). Answers one description per element out of sight.
OUT_OF_SIGHT = """
const [rootCss, contentCss] = arguments;
const root = document.querySelector(rootCss);
if (!root) return [`no ${rootCss}`];
const userScrolls = (value) => value === 'auto' || value === 'scroll';
const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility === 'visible';
const boxes = (e) => {
  const out = [];
  for (let p = e.parentElement; p && p !== document.body && p !== document.documentElement; p = p.parentElement) {
    const s = getComputedStyle(p);
    if (s.overflowX !== 'visible' || s.overflowY !== 'visible') out.push([p, s]);
  }
  return out;
};
function reveal(e) {
  for (const [p, s] of boxes(e)) {
    const r = e.getBoundingClientRect(), b = p.getBoundingClientRect();
    if (userScrolls(s.overflowY)) {
      if (r.top < b.top) p.scrollTop -= b.top - r.top;
      else if (r.bottom > b.bottom) p.scrollTop += Math.min(r.bottom - b.bottom, r.top - b.top);
    }
    if (userScrolls(s.overflowX)) {
      if (r.left < b.left) p.scrollLeft -= b.left - r.left;
      else if (r.right > b.right) p.scrollLeft += Math.min(r.right - b.right, r.left - b.left);
    }
  }
}
const name = (e) => {
  const text = (e.textContent || e.placeholder || e.alt || '').trim().slice(0, 30);
  return `${e.tagName.toLowerCase()}.${[...e.classList].join('.')} "${text}"`;
};
const out = [];
const slack = 1;
for (const e of [root, ...root.querySelectorAll(contentCss)]) {
  if (e === root && !e.matches(contentCss)) continue;
  if (!shown(e)) continue;
  reveal(e);
  const r = e.getBoundingClientRect();
  const where = `[${Math.round(r.left)},${Math.round(r.top)} ${Math.round(r.width)}x${Math.round(r.height)}]`;
  if (r.top < -slack || r.left < -slack || r.bottom > innerHeight + slack || r.right > innerWidth + slack) {
    out.push(`${name(e)} ${where} outside the ${innerWidth}x${innerHeight} window`);
    continue;
  }
  for (const [p] of boxes(e)) {
    const b = p.getBoundingClientRect();
    if (r.top < b.top - slack || r.left < b.left - slack || r.bottom > b.bottom + slack || r.right > b.right + slack) {
      out.push(`${name(e)} ${where} cut by ${name(p)}`);
      break;
    }
  }
}
return out;
"""

# The hint of the chat input, shown whole: with the hint as its text the box needs no scrolling.
HINT_CUT = """
const box = document.querySelector('.input-text');
const saved = box.value;
box.value = box.placeholder;
const cut = box.scrollHeight > box.clientHeight + 1 || box.scrollWidth > box.clientWidth + 1;
const size = `${box.clientWidth}x${box.clientHeight}, needs ${box.scrollWidth}x${box.scrollHeight}`;
box.value = saved;
return cut ? size : null;
"""


class FitsTheWindow(g.WebDriverCase):
    EXISTING = {"email": "taken@example.com", "username": "먼저온사람", "password": "secret-1"}
    NEW = {"email": "layout@example.com", "username": "배치시험", "password": "secret-2"}

    @classmethod
    def setUpClass(cls):
        cls.backend = g.Backend()
        cls.addClassCleanup(cls.backend.close)
        request = urllib.request.Request(f"http://127.0.0.1:{g.Backend.PORT}/api/auth/signup",
                                         data=json.dumps(cls.EXISTING).encode(),
                                         headers={"Content-Type": "application/json"})
        urllib.request.urlopen(request, timeout=10).close()
        super().setUpClass()

    def shown(self, css):
        return h.shown(self.driver, css)

    def wait_shown(self, css, what):
        h.wait_for(lambda: self.shown(css), what=what)
        # Views fade in over 0.4 s: measure them where they come to rest (spinners never do).
        self.driver.execute("""
            const ending = document.getAnimations().filter((a) => a.effect?.getComputedTiming().endTime !== Infinity);
            await Promise.all(ending.map((a) => a.finished));""")

    def assert_in_sight(self, view, root):
        self.assertEqual(self.driver.execute("return [innerWidth, innerHeight <= 600];"), [800, True])
        with self.subTest(view=view):
            self.assertEqual(self.driver.execute(OUT_OF_SIGHT, root, CONTENT), [])

    def fill_sign_up(self, who):
        for n, text in enumerate([who["username"], who["email"], who["password"], who["password"]], start=1):
            self.driver.execute("document.querySelector(arguments[0]).value = '';",
                                f".auth-form label:nth-of-type({n}) input")
            self.driver.type(f".auth-form label:nth-of-type({n}) input", text)
        self.driver.click(".auth-submit")

    def test_every_view_fits_or_scrolls(self):
        self.wait_shown(".auth-form", "the log-in form")
        self.assert_in_sight("log-in form", ".auth-gate")

        self.driver.click(".auth-switch .link-button")
        h.wait_for(lambda: self.driver.execute("return document.querySelector('.auth-form h2')?.textContent;")
                   == "회원가입", what="the sign-up form")
        self.fill_sign_up(self.EXISTING)
        self.wait_shown(".auth-error", "the sign-up error")
        self.assertEqual(self.driver.execute("return document.querySelector('.auth-error').textContent;"),
                         "이미 등록된 이메일입니다")
        self.assert_in_sight("sign-up form with an error", ".auth-gate")

        # An error of several lines makes the card taller than the window: it must scroll.
        long_error = "가입할 수 없습니다: " + ", ".join(f"{n}번째 항목이 올바르지 않습니다" for n in range(1, 9))
        rule = {"path": "/api/auth/signup", "status": 422, "body": {"detail": long_error}}
        request = urllib.request.Request(f"http://127.0.0.1:{g.Backend.PORT}/__control/fail",
                                         data=json.dumps(rule).encode(),
                                         headers={"Content-Type": "application/json"})
        urllib.request.urlopen(request, timeout=10).close()
        self.fill_sign_up(self.EXISTING)
        h.wait_for(lambda: self.driver.execute("return document.querySelector('.auth-error')?.textContent;")
                   == long_error, what="the long sign-up error")
        self.assert_in_sight("sign-up form with a long error", ".auth-gate")

        self.fill_sign_up(self.NEW)
        self.wait_shown(".chat-view", "the chat view")
        self.assert_in_sight("chat view", ".app")
        self.assertIsNone(self.driver.execute(HINT_CUT), "the chat input's hint is cut")

        # The sidebar's navigation: chat, workspace, ecosystem (labels follow the session's language).
        for index, root in [(1, '[data-testid="workspace-view"]'), (2, ".ecosystem-view")]:
            self.assertTrue(h.click_found(self.driver, "document.querySelectorAll('.nav-item')[arguments[0]]", index))
            self.wait_shown(root, root)
            self.assert_in_sight(root, ".app")

        self.driver.click(".profile")
        self.wait_shown('[data-testid="settings-window"]', "the settings view")
        self.assert_in_sight("settings", ".app")

        self.assertEqual(self.page.shell("event.emit", {"event": "menu-about", "payload": None}), {"ok": None})
        self.wait_shown('[data-testid="about-box"]', "the about box")
        self.assert_in_sight("about box", '[data-testid="about-box"]')
        # The project's one version number reached the page through its build.
        self.assertIn(f"Version {os.environ['ULVO_VERSION']}",
                      self.driver.execute("return document.querySelector('.about-box').textContent;"))


class LongList(g.WebDriverCase):
    """A conversation list long enough to scroll: the scroll bar's band at the list's right edge
    takes the pointer, and a row's delete button still takes a click anywhere on it."""

    COUNT = 60

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        stored = [{"id": str(1_700_000_000_000 + n), "title": f"대화 {n}", "date": "2024. 1. 1.",
                   "input": f"질문 {n}", "response": f"답 {n}", "messages": []} for n in range(cls.COUNT)]
        cls.driver.execute("localStorage.setItem('ulvo_chat_history', arguments[0]);",
                           json.dumps(stored, ensure_ascii=False))
        h.sign_in_as_returning_user(cls.driver, cls.page, "tok-long-list", {"username": "kim", "email": "kim@example.com"})

    def titles(self):
        return self.driver.execute("return JSON.parse(localStorage.getItem('ulvo_chat_history'))"
                                   ".map((c) => c.title);")

    def scroll_top(self):
        return self.driver.execute("return document.querySelector('.history-scroll').scrollTop;")

    def test_a_click_at_the_centre_of_a_delete_button_deletes_its_row(self):
        self.assertTrue(self.driver.execute(
            "const s = document.querySelector('.history-scroll'); return s.scrollHeight > s.clientHeight;"))
        top = h.page_top(self.driver, self.window)
        # (how the list was scrolled, wheel notches; which visible row, counted from the first one in sight)
        for scrolled, notches, nth in [("at its top", 0, 2), ("turned down by the wheel", 3, 4)]:
            with self.subTest(list=scrolled):
                if notches:
                    h.turn_wheel(self.driver, self.window, ".history-scroll", notches)
                    h.wait_for(lambda: self.scroll_top() > 0, what="the list to scroll")
                before, scroll = self.titles(), self.scroll_top()
                title, row, button = self.driver.execute("""
                    const list = document.querySelector('.history-scroll').getBoundingClientRect();
                    const rows = [...document.querySelectorAll('.history-item')]
                        .filter((r) => r.getBoundingClientRect().top >= list.top)
                        .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
                    const li = rows[arguments[0]];
                    const centre = (e) => { const r = e.getBoundingClientRect();
                                            return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; };
                    return [li.querySelector('.history-title').textContent, centre(li),
                            centre(li.querySelector('.history-delete'))];""", nth)
                # The pointer rests on the row first, which shows its button, then clicks the button's centre.
                h.xdotool("mousemove", "--window", self.window, str(row[0]), str(row[1] + top))
                h.xdotool("mousemove", "--window", self.window, str(button[0]), str(button[1] + top))
                h.wait_for(lambda: self.driver.execute(
                    "return [...document.querySelectorAll('.history-item:hover .history-delete')]"
                    ".some((b) => getComputedStyle(b).visibility === 'visible');"), what="the row's delete button to show under the pointer")
                h.xdotool("click", "1")
                h.wait_for(lambda: len(self.titles()) == len(before) - 1,
                           what=f"{title} to be deleted; the list scrolled from {scroll} to {self.scroll_top()}")
                self.assertEqual(self.titles(), [t for t in before if t != title])
                self.assertNotIn(title, self.driver.execute(
                    "return [...document.querySelectorAll('.history-title')].map((e) => e.textContent);"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
