"""Figures of the chat view in the real window (prints them; asserts nothing about time).

Each step is timed from the input that starts it (a real click or key through WebDriver, taken
when the event reaches the page; for an answer, the end of its response) to the next painted
frame, and the same DOM change is then made by hand on a static copy of the page, in the same web
view, and timed alike: the ratio says what the page's own rendering adds to what the browser needs.

- start: a returning user with 2,000 stored conversations, from the spawn of the process to the
  chat view with its list painted, interleaved with the first paint of the minimal window
  (build/tests/bench/bench_minimal_window); whether the sign-in form was painted on the way;
- per list of 200, 2,000 and 10,000 conversations (rounds interleaved across the sizes):
  the list shown after a log-in (from the current-user answer), one key typed into the input box,
  selecting a conversation whose answer is 10 KB, 100 KB or 1 MB (1 MB only where the list still
  fits local storage), one End in that answer (a real key) to the frame that shows its end, an
  answer of that size arriving (its save step included) and the time the page then takes to
  store the list (the first change after the start apart), and collapsing
  and expanding the sidebar (also the longest pause between two frames during its transition);
  with the shortest lists, a 1 MB question: selecting the conversation that asked it, pasting it
  into the input box of a new conversation (Ctrl+V, to the frame after its input) and sending it
  (Enter, to the frame that shows the question and its answer);
- memory (PSS) of the application's process tree after each size.

    tests/gui/run-in-session.sh /usr/bin/python3 tests/gui/bench_chat.py \
        build/src/main/ulvo-vexil [build/tests/bench/bench_minimal_window]

Environment: ULVO_BENCH_ROUNDS (default 5), ULVO_BENCH_STARTS (default 7), ULVO_BENCH_SIZES
(default "200,2000,10000").
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402
from bench_shell import pss_mib  # noqa: E402
from gui_test import Backend  # noqa: E402

ROUNDS = int(os.environ.get("ULVO_BENCH_ROUNDS", "5"))
STARTS = int(os.environ.get("ULVO_BENCH_STARTS", "7"))
SIZES = [int(n) for n in os.environ.get("ULVO_BENCH_SIZES", "200,2000,10000").split(",")]
START_SIZE = 2000
KEYS = 5
ANSWERS = {"10 KB": 10_000, "100 KB": 100_000, "1 MB": 1_000_000}
# Local storage holds about five million characters per page: the 1 MB answer (and the one a send
# adds) only fits beside the shorter lists.
LARGEST_ANSWER_UP_TO = 2000
# The 1 MB question is stored once and sent once more in a round: only beside the shortest lists.
QUESTION = 1_000_000
LARGEST_QUESTION_UP_TO = 200
QUESTION_TITLE = "긴 질문 1 MB"
HISTORY_KEY = "ulvo_chat_history"
# The page's User Timing measure of its last store of the list (web/src/app/conversations.js).
STORE_MEASURE = "ulvo:list-stored"
EMAIL, PASSWORD = "bench@example.com", "secret-1"


def answer_text(size, marker):
    """An answer of about `size` bytes: markers, a hidden tag line, a patch and an app-control block,
    and `marker` as its last shown line."""
    lines = ["[TOKEN_UPDATE: 120, 340]", "[Router] engine selected", "📝 핵심 답변"]
    total, i = 0, 0
    while total < size:
        line = f"{i}. 답변 줄 {i}: 설명과 예시를 담은 문장입니다. code `x = {i}` and more text here."
        lines.append(line)
        total += len(line.encode()) + 1
        i += 1
    lines += ["file.py", "<<<< SEARCH", "old", "====", "new", ">>>> REPLACE",
              "<<<< APP_CONTROL", "beep", ">>>>", "[TOKENS_FINAL: 120, 340, 460]", marker]
    return "\n".join(lines)


def question_text(size, marker):
    """A question of about `size` bytes in lines, as a pasted log or source file, with `marker` as
    its last line."""
    lines, total, i = [], 0, 0
    while total < size:
        line = f"{i}: 이 로그 줄을 설명해 주세요 ERROR worker-{i % 7} failed at step {i} (retry {i % 3})"
        lines.append(line)
        total += len(line.encode()) + 1
        i += 1
    lines.append(marker)
    return "\n".join(lines)


def long_title(label):
    return f"긴 대화 {label}"


def answer_labels(count):
    return [label for label in ANSWERS if label != "1 MB" or count <= LARGEST_ANSWER_UP_TO]


def history(count):
    """`count` conversations, newest first; the first ones are long (500 messages each) and end in
    answers of the sizes that fit this list."""
    entries = []
    for n in range(count):
        entries.append({"id": str(1_700_000_000_000 + n), "title": f"대화 {n}", "date": f"2024. {1 + n % 12}. {1 + n % 28}.",
                        "input": f"질문 {n}", "response": f"답 {n}",
                        "messages": [{"role": "user", "content": f"질문 {n}"}, {"role": "assistant", "content": f"답 {n}"}]})
    for k, label in enumerate(answer_labels(count)):
        long = entries[k]
        long["title"] = long_title(label)
        long["date"] = f"2025. 1. {1 + k}."
        long["input"] = f"긴 질문 {label}"
        long["messages"] = [m for j in range(250) for m in ({"role": "user", "content": f"질문 {j} " * 20},
                                                            {"role": "assistant", "content": f"답변 {j} " * 60})]
        long["response"] = answer_text(ANSWERS[label], f"끝 표시 {label}")
    if count <= LARGEST_QUESTION_UP_TO:
        asked = entries[len(answer_labels(count))]
        asked["title"] = QUESTION_TITLE
        asked["date"] = "2025. 2. 1."
        # Only the input holds the whole question: the list must still fit local storage once the
        # paste step has sent it again.
        asked["input"] = question_text(QUESTION, "질문 끝 표시")
        asked["messages"][0]["content"] = "긴 질문"
    return entries


PAGE_TOOLS = r"""
if (!window.__bench) {
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(performance.now()))));
  // Resolves with performance.now() when check() first holds, checked after each DOM change.
  const until = (check) => new Promise((resolve) => {
    if (check()) { resolve(performance.now()); return; }
    const observer = new MutationObserver(() => {
      if (check()) { observer.disconnect(); resolve(performance.now()); }
    });
    observer.observe(document.documentElement,
                     {childList: true, subtree: true, characterData: true, attributes: true});
  });
  // When the next event of `type` reaches the page: captured on the window, before any page handler.
  const nextEvent = (type) => new Promise((resolve) =>
    window.addEventListener(type, () => resolve(performance.now()), {capture: true, once: true}));
  // Frame times from `start` for `ms`: the longest gap between two frames (the first counted from start).
  const longestPause = (start, ms) => new Promise((resolve) => {
    let last = start, longest = 0;
    const tick = (t) => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (now - start < ms) requestAnimationFrame(tick); else resolve(longest);
    };
    requestAnimationFrame(tick);
  });
  const deepLast = (node) => { while (node && node.lastChild) node = node.lastChild; return node; };
  const shownAnswerEndsWith = (marker) => {
    const last = deepLast(document.querySelector('#root .answer-text, #bench-static .answer-text'));
    return !!last && last.nodeType === Node.TEXT_NODE && last.data.trimEnd().endsWith(marker);
  };
  const shownQuestionEndsWith = (marker) => {
    const last = deepLast(document.querySelector('#root .user-bubble, #bench-static .user-bubble'));
    return !!last && last.nodeType === Node.TEXT_NODE && last.data.trimEnd().endsWith(marker);
  };
  const checks = {
    question: (marker) => shownQuestionEndsWith(marker),
    exchange: ([question, answer]) => shownQuestionEndsWith(question) && shownAnswerEndsWith(answer),
    inputHolds: ([where, length]) => document.querySelector(`${where} .input-text`)?.value.length === length,
    list: () => !!document.querySelector('.chat-view') && !!document.querySelector('.history-item'),
    answer: (marker) => shownAnswerEndsWith(marker),
    answerWithSources: (marker) =>
      shownAnswerEndsWith(marker) && !!document.querySelector('[data-testid=source-citations]'),
    collapsed: (want) => document.querySelector('.sidebar')?.classList.contains('collapsed') === want,
  };

  // The steps of a static copy: the minimal DOM change from `live` to `target`, as functions.
  const plan = (live, target, ops) => {
    if (live.nodeType !== target.nodeType || live.nodeName !== target.nodeName) {
      ops.push(() => live.replaceWith(target.cloneNode(true)));
      return;
    }
    if (live.nodeType === Node.TEXT_NODE) {
      if (live.data !== target.data) ops.push(() => { live.data = target.data; });
      return;
    }
    if (live.nodeType !== Node.ELEMENT_NODE) return;
    for (const a of target.attributes) {
      if (live.getAttribute(a.name) !== a.value) ops.push(() => live.setAttribute(a.name, a.value));
    }
    for (const a of [...live.attributes]) {
      if (!target.hasAttribute(a.name)) ops.push(() => live.removeAttribute(a.name));
    }
    planChildren(live, target, ops);
  };
  const planChildren = (live, target, ops) => {
    if (live.childNodes.length !== target.childNodes.length) {
      ops.push(() => live.replaceChildren(...[...target.childNodes].map((n) => n.cloneNode(true))));
      return;
    }
    for (let i = 0; i < live.childNodes.length; i += 1) plan(live.childNodes[i], target.childNodes[i], ops);
  };

  window.__bench = {
    frame, until, nextEvent, longestPause, checks,
    snapshot: () => document.getElementById('root').cloneNode(true),
    // Arms a step: the event that starts it, the check that ends it. The result is
    // {dom, frame, pause} in ms from the event (pause: the longest gap between frames for pauseMs).
    arm(type, check, arg, pauseMs = 0) {
      this.before = this.snapshot();
      this.pending = (async () => {
        const t0 = await nextEvent(type);
        const pause = pauseMs ? longestPause(t0, pauseMs) : null;
        const dom = await until(() => checks[check](arg));
        const painted = await frame();
        this.after = this.snapshot();
        return {dom: dom - t0, frame: painted - t0, pause: pause ? await pause : 0};
      })();
    },
    // Arms a step that starts with a response of the page: t0 is that response's end.
    armResponse(path, check, arg) {
      this.before = this.snapshot();
      this.pending = (async () => {
        const dom = await until(() => checks[check](arg));
        const painted = await frame();
        this.after = this.snapshot();
        const t0 = performance.getEntriesByType('resource').filter((e) => e.name.endsWith(path)).at(-1).responseEnd;
        return {dom: dom - t0, frame: painted - t0, pause: 0};
      })();
    },
    // The static copy of the state before the step, in place of the page's root.
    async showStatic() {
      const box = document.createElement('div');
      box.id = 'bench-static';
      box.style.height = '100%';
      box.append(...[...this.before.childNodes].map((n) => n.cloneNode(true)));
      document.getElementById('root').style.display = 'none';
      document.body.append(box);
      await frame();
      await frame();
      return box;
    },
    // The step's DOM change made by hand on the static copy, timed to the next frame.
    async staticChange(pauseMs = 0) {
      const box = await this.showStatic();
      const ops = [];
      planChildren(box, this.after, ops);
      const t0 = performance.now();
      const pause = pauseMs ? longestPause(t0, pauseMs) : null;
      for (const op of ops) op();
      const painted = await frame();
      const result = {frame: painted - t0, pause: pause ? await pause : 0, changes: ops.length};
      this.hideStatic();
      return result;
    },
    hideStatic() {
      document.getElementById('bench-static')?.remove();
      document.getElementById('root').style.display = '';
    },
    // Copies `text` to the clipboard with a real Ctrl+C: it is put in a text box of its own and
    // selected, and the caller sends the keys to #bench-clip, then calls dropClip().
    clip(text) {
      const box = document.createElement('textarea');
      box.id = 'bench-clip';
      box.style.cssText = 'position:fixed;left:0;top:0;width:40px;height:40px;opacity:0.01;z-index:99';
      box.value = text;
      document.body.append(box);
      box.focus();
      box.select();
    },
    dropClip() {
      document.getElementById('bench-clip')?.remove();
    },
    // A paste into the input box of `where` (#root or #bench-static): from the keydown of Ctrl+V
    // to the frame after the box holds `length` characters.
    armPaste(where, length) {
      // A text box's value is no DOM change: its input events say when to look.
      const box = document.querySelector(`${where} .input-text`);
      const holds = new Promise((resolve) => {
        const check = () => {
          if (box.value.length !== length) return;
          box.removeEventListener('input', check);
          resolve(performance.now());
        };
        box.addEventListener('input', check);
      });
      this.pending = (async () => {
        const t0 = await nextEvent('keydown');
        const dom = await holds;
        const painted = await frame();
        return {dom: dom - t0, frame: painted - t0, pause: 0};
      })();
    },
    // With a step armed on a click: from that click to the frame after the page's input box holds
    // `length` characters.
    armBoxFilled(length) {
      this.boxFilled = (async () => {
        const t0 = await nextEvent('click');
        await until(() => checks.inputHolds(['#root', length]));
        return (await frame()) - t0;
      })();
    },
    // One key that takes the chat to its end: from its keydown to the frame after the one in which
    // the box is at its end with the answer's last block in sight; null when not there in 10 s.
    armEnd() {
      this.pending = (async () => {
        const t0 = await nextEvent('keydown');
        const box = document.querySelector('#root .chat-scroll');
        const atEnd = () => {
          const last = [...document.querySelectorAll('#root .answer-block')].at(-1);
          return box.scrollHeight - box.clientHeight - box.scrollTop <= 1 && !!last &&
            last.getBoundingClientRect().bottom <= box.getBoundingClientRect().bottom;
        };
        const reached = await new Promise((resolve) => {
          const tick = () => {
            if (atEnd()) resolve(true);
            else if (performance.now() - t0 > 10000) resolve(false);
            else requestAnimationFrame(tick);
          };
          tick();
        });
        const painted = await frame();
        return {dom: 0, frame: reached ? painted - t0 : null, pause: 0};
      })();
    },
    // A key typed into the text box (page or static copy): from its keydown to the frame after its input.
    armKey() {
      this.pending = (async () => {
        const t0 = await nextEvent('keydown');
        await new Promise((r) => window.addEventListener('input', r, {once: true}));
        const painted = await frame();
        return {dom: 0, frame: painted - t0, pause: 0};
      })();
    },
  };
}
"""


class Figures:
    """Named lists of values, printed as medians."""

    def __init__(self):
        self.values = {}

    def add(self, name, value):
        self.values.setdefault(name, []).append(value)

    def median(self, name):
        values = self.values.get(name)
        return statistics.median(values) if values else None


def load():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


def patient_driver_calls():
    """The harness gives each WebDriver call a minute; on a busy machine starting the session, the
    first page load and the largest steps can take longer, which says nothing about the figures."""
    urlopen = urllib.request.urlopen

    def slow(request, *args, timeout=None, **kwargs):
        return urlopen(request, *args, timeout=900, **kwargs)

    h.urllib.request.urlopen = slow


def backend_answers_next_query(text):
    request = urllib.request.Request(
        f"http://127.0.0.1:{Backend.PORT}/__control/fail", method="POST", headers={"Content-Type": "application/json"},
        data=json.dumps({"path": "/api/agent/vexil/query", "status": 200,
                         "body": {"success": True, "result": text}}).encode())
    urllib.request.urlopen(request, timeout=30).read()


class Launcher:
    """What WebDriver starts in place of the application: a script that notes the time of the spawn
    and the process id, then becomes the application with its start trace on."""

    def __init__(self, work, app):
        self.work = work
        self.path = os.path.join(work, "launch-app.sh")
        with open(self.path, "w") as f:
            f.write('#!/bin/bash\nprintf "%s %s\\n" "$EPOCHREALTIME" "$$" > "$ULVO_BENCH_SPAWN"\n'
                    f'exec "{app}" "$@" 2> "$ULVO_BENCH_TRACE"\n')
        os.chmod(self.path, 0o755)
        self.count = 0

    def driver(self):
        """A WebDriver session on a fresh process; yields (driver, spawn time in ns of the real-time clock, pid)."""
        self.count += 1
        spawn = os.path.join(self.work, f"spawn-{self.count}")
        os.environ["ULVO_BENCH_SPAWN"] = spawn
        os.environ["ULVO_BENCH_TRACE"] = os.path.join(self.work, f"trace-{self.count}")
        os.environ["ULVO_TRACE"] = "1"
        driver = h.WebDriver(binary=self.path)
        with open(spawn) as f:
            seconds, pid = f.read().split()
        return driver, int(float(seconds.replace(",", ".")) * 1e9), int(pid)

    def first_paint(self):
        """The real-time clock at the start trace's first paint of the last session, in ns."""
        path = os.environ["ULVO_BENCH_TRACE"]
        offset = time.time_ns() - time.monotonic_ns()
        stamp = h.wait_for(lambda: next((int(line.split()[2]) for line in open(path)
                                         if line.startswith("[TRACE] first-paint ")), None),
                           timeout=300, what="the start trace")
        return stamp + offset


def page_marks(ex):
    """The page's start marks as real-time clock values in ns (None when not set)."""
    return ex("""
        const at = (name) => {
          const mark = performance.getEntriesByName(name, 'mark')[0];
          return mark ? Math.round((performance.timeOrigin + mark.startTime) * 1e6) : null;
        };
        return {origin: Math.round(performance.timeOrigin * 1e6), form: at('ulvo:sign-in-form'),
                chat: at('ulvo:chat-view'), list: at('ulvo:conversation-list')};""")


def chat_usable(ex):
    """Waits for the marks of a returning user's start: the chat view and its list painted."""
    return h.wait_for(lambda: (lambda m: m if m["chat"] and m["list"] else None)(page_marks(ex)),
                      timeout=300, what="the chat view with its list")


def minimal_first_paint(minimal):
    started = time.monotonic_ns()
    child = subprocess.Popen([minimal], stderr=subprocess.PIPE, text=True)
    try:
        for line in child.stderr:
            if line.startswith("[TRACE] first-paint "):
                return (int(line.split()[2]) - started) / 1e6
        raise AssertionError("the minimal window ended before its first paint")
    finally:
        child.terminate()
        child.wait(timeout=20)


def store_history(ex, count):
    ex("localStorage.setItem(arguments[0], arguments[1]);", HISTORY_KEY, json.dumps(history(count), ensure_ascii=False))


def reload_returning(driver):
    ex = driver.execute
    driver.refresh()  # answers once the new document has loaded
    h.wait_for(lambda: ex("return !!document.querySelector('.history-item');"), timeout=600,
               what="the reloaded chat view")
    ex(PAGE_TOOLS)
    return chat_usable(ex)


def measure_starts(launcher, minimal, figures):
    print(f"\n== start of a returning user with {START_SIZE} conversations ({STARTS} starts each, interleaved; "
          f"load {load()}) ==")
    forms = 0
    for _ in range(STARTS):
        if minimal:
            figures.add("start: minimal window, first paint", minimal_first_paint(minimal))
        driver, spawned, _ = launcher.driver()
        try:
            marks = chat_usable(driver.execute)
            painted = launcher.first_paint()
            figures.add("start: first paint", (painted - spawned) / 1e6)
            figures.add("start: chat view with its list painted",
                        (max(marks["chat"], marks["list"]) - spawned) / 1e6)
            # From the page's navigation start: what the page itself adds, less swayed by how long
            # a busy machine takes to start the process and its web view.
            figures.add("start: page's own time to its list painted",
                        (max(marks["chat"], marks["list"]) - marks["origin"]) / 1e6)
            forms += marks["form"] is not None
        finally:
            driver.close()
    usable = figures.median("start: chat view with its list painted")
    for name in ["start: minimal window, first paint", "start: first paint", "start: chat view with its list painted",
                 "start: page's own time to its list painted"]:
        if figures.median(name) is not None:
            print(f"{name:<48} median {figures.median(name):8.1f} ms")
    if minimal:
        floor = figures.median("start: minimal window, first paint")
        print(f"usable chat view / minimal window's first paint: {usable / floor:.2f}x")
    print(f"sign-in form painted in {forms} of {STARTS} starts")


def sign_up(driver):
    ex = driver.execute
    h.wait_for(lambda: h.shown(driver, ".auth-form"), timeout=600, what="the log-in form")
    driver.click(".auth-switch .link-button")
    for n, text in enumerate(["bench", EMAIL, PASSWORD, PASSWORD], start=1):
        driver.type(f".auth-form label:nth-of-type({n}) input", text)
    driver.click(".auth-submit")
    h.wait_for(lambda: ex("return !!document.querySelector('.chat-view');"), timeout=600, what="the chat view")


def step(driver, figures, name, start, static_pause_ms=0):
    """Runs an armed step: `start()` makes the input; then the same change on the static copy."""
    ex = driver.execute
    start()
    result = ex("return window.__bench.pending;")
    static = ex("return window.__bench.staticChange(arguments[0]);", static_pause_ms)
    figures.add(f"{name}|page", result["frame"])
    figures.add(f"{name}|static", static["frame"])
    if static_pause_ms:
        figures.add(f"{name}|page pause", result["pause"])
        figures.add(f"{name}|static pause", static["pause"])
    return result


def measure_size(driver, count, round_number, figures):
    ex = driver.execute
    window = driver.main_window()
    store_history(ex, count)
    marks = reload_returning(driver)
    figures.add(f"{count}|reload: chat view with its list painted", (max(marks["chat"], marks["list"]) - marks["origin"]) / 1e6)
    tag = f"{count}|"

    # The list after a log-in: the frame mounts with the whole list.
    ex("performance.clearResourceTimings();")
    driver.type(".logout", "\ue007")  # the rows of a long list lie over the button on the old page
    h.wait_for(lambda: ex("return !!document.querySelector('.auth-form');"), timeout=600, what="the gate")
    driver.type(".auth-form label:nth-of-type(1) input", EMAIL)
    driver.type(".auth-form label:nth-of-type(2) input", PASSWORD)
    ex("window.__bench.armResponse('/api/auth/me', 'list');")
    step(driver, figures, tag + "list shown after a log-in", lambda: driver.click(".auth-submit"))

    # One key at a time in the input box, then the same keys in the static copy's box.
    driver.click(".input-text")
    for k in range(KEYS):
        ex("window.__bench.armKey();")
        driver.type("#root .input-text", "abcde"[k])
        figures.add(tag + "one key in the input box|page", ex("return window.__bench.pending;")["frame"])
    ex("window.__bench.before = window.__bench.snapshot(); return window.__bench.showStatic();")
    for k in range(KEYS):
        ex("window.__bench.armKey();")
        driver.type("#bench-static .input-text", "abcde"[k])
        figures.add(tag + "one key in the input box|static", ex("return window.__bench.pending;")["frame"])
    ex("window.__bench.hideStatic();")

    for label in answer_labels(count):
        title = long_title(label)
        ex("window.__bench.arm('click', 'answer', arguments[0]);", f"끝 표시 {label}")
        step(driver, figures, f"{tag}select a conversation, {label} answer",
             lambda: driver.click(f'.history-entry[title="{title}"]'))

        # One End in that answer (infinite: its end not reached).
        driver.click("#root .answer-block")
        ex("window.__bench.armEnd();")
        h.focus_window(window)
        h.keys("End")
        reached = ex("return window.__bench.pending;")["frame"]
        figures.add(f"{tag}End in the {label} answer, to its end", float("inf") if reached is None else reached)

        marker = f"새 답변 {round_number} {label} 끝"
        backend_answers_next_query(answer_text(ANSWERS[label], marker))
        ex("performance.clearResourceTimings();")
        ex("window.__bench.armResponse('/api/agent/vexil/query', 'answerWithSources', arguments[0]);", marker)
        step(driver, figures, f"{tag}an answer of {label} arrives",
             lambda: driver.type("#root .input-text", "vitest 성능 측정 질문\ue007"))
        # The list is stored after the frame that shows the answer, on the page's thread.
        stored = h.wait_for(lambda: ex(f"return performance.getEntriesByName('{STORE_MEASURE}')"
                                       ".map((m) => ({ms: m.duration}))[0] ?? null;"),
                            timeout=600, what="the list stored")
        ex(f"performance.clearMeasures('{STORE_MEASURE}');")
        first = label == answer_labels(count)[0]
        figures.add(f"{tag}the list stored, {'first change after a start' if first else 'a later change'}",
                    stored["ms"])

    for want, name in [(True, "collapse the sidebar"), (False, "expand the sidebar")]:
        ex("window.__bench.arm('click', 'collapsed', arguments[0], 700);", want)
        step(driver, figures, tag + name, lambda: driver.click(".sidebar-toggle"), static_pause_ms=700)

    if count <= LARGEST_QUESTION_UP_TO:
        measure_question(driver, count, round_number, figures)


def settled(ex, promise):
    """The value of a page promise that may take longer than a script may run (a paste of a
    megabyte on a busy machine)."""
    ex(f"window.__bench.settled = null; {promise}.then((v) => {{ window.__bench.settled = v; }});")
    return h.wait_for(lambda: ex("return window.__bench.settled;"), timeout=600, interval=0.2,
                      what=promise)


def utf16_length(text):
    return len(text.encode("utf-16-le")) // 2


def paste(driver, where, question, figures, name):
    """Copies `question` (a real Ctrl+C), then pastes it into the empty input box of `where`."""
    ex = driver.execute
    ex("window.__bench.clip(arguments[0]);", question)
    driver.type("#bench-clip", "\ue009c\ue009")
    ex("window.__bench.dropClip();")
    driver.click(f"{where} .input-text")
    ex("window.__bench.armPaste(arguments[0], arguments[1]);", where, utf16_length(question))
    driver.type(f"{where} .input-text", "\ue009v\ue009")
    figures.add(name, settled(ex, "window.__bench.pending")["frame"])


def measure_question(driver, count, round_number, figures):
    """Selecting the conversation of a 1 MB question (its input goes into the input box too), then
    pasting and sending another one."""
    ex = driver.execute
    tag = f"{count}|"
    name = "select a conversation, 1 MB question"
    stored = question_text(QUESTION, "질문 끝 표시")
    ex("window.__bench.arm('click', 'question', arguments[0]);", "질문 끝 표시")
    ex("window.__bench.armBoxFilled(arguments[0]);", utf16_length(stored))
    driver.click(f'.history-entry[title="{QUESTION_TITLE}"]')
    figures.add(f"{tag}{name}|page", settled(ex, "window.__bench.pending")["frame"])
    figures.add(f"{tag}  its question in the input box too", settled(ex, "window.__bench.boxFilled"))
    figures.add(f"{tag}{name}|static", ex("return window.__bench.staticChange(0);")["frame"])

    driver.click(".nav-item")  # a new conversation: the box is empty
    h.wait_for(lambda: ex("return document.querySelector('#root .input-text').value === '';"),
               what="an empty input box")
    marker = f"붙여 넣은 질문 {round_number} 끝"
    question = question_text(QUESTION, marker)
    ex("window.__bench.before = window.__bench.snapshot(); return window.__bench.showStatic();")
    paste(driver, "#bench-static", question, figures, f"{tag}paste a 1 MB question|static")
    ex("window.__bench.hideStatic();")
    paste(driver, "#root", question, figures, f"{tag}paste a 1 MB question|page")

    answer = f"붙여 넣은 질문의 답 {round_number}"
    backend_answers_next_query(answer)
    ex("window.__bench.arm('keydown', 'exchange', arguments[0]);", [marker, answer])
    driver.type("#root .input-text", "\ue007")
    figures.add(tag + "send a 1 MB question (to its answer shown)", settled(ex, "window.__bench.pending")["frame"])


def print_sizes(figures, sizes):
    names = []
    for key in figures.values:
        if "|" in key and key.split("|", 1)[0].isdigit():
            step_name = key.split("|")[1]
            if step_name not in names:
                names.append(step_name)
    print("\nmedians in ms, to the next painted frame; static: the same DOM change made by hand")
    header = f"{'step':<46}" + "".join(f"{n:>8} conv.  static  ratio" for n in sizes)
    print(header)
    for name in names:
        row = f"{name:<46}"
        for count in sizes:
            page = figures.median(f"{count}|{name}|page")
            static = figures.median(f"{count}|{name}|static")
            if page is None:
                single = figures.median(f"{count}|{name}")
                row += f"{single:14.1f}{'':>15}" if single is not None else f"{'-':>14}{'':>15}"
                continue
            row += f"{page:14.1f}{static:8.1f}{page / max(static, 0.5):7.1f}"
        print(row)
        for pause in ["page pause", "static pause"]:
            if figures.median(f"{sizes[0]}|{name}|{pause}") is not None:
                row = f"{'  longest pause between frames (' + pause.split()[0] + ')':<46}"
                for count in sizes:
                    value = figures.median(f"{count}|{name}|{pause}")
                    row += f"{value:14.1f}{'':>15}" if value is not None else f"{'-':>14}{'':>15}"
                print(row)


def main():
    h.APP = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else h.APP
    minimal = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    patient_driver_calls()
    for name in [n for n in os.environ if n.startswith("WEBKIT_")]:
        del os.environ[name]
    work = tempfile.mkdtemp(prefix="bench-chat-")
    os.chdir(work)
    print(f"load at start (1, 5, 15 min): {load()}; {os.cpu_count()} processors")
    launcher = Launcher(work, h.APP)
    figures = Figures()
    backend = Backend()
    try:
        driver, _, _ = launcher.driver()
        try:
            sign_up(driver)
            store_history(driver.execute, START_SIZE)
            reload_returning(driver)
        finally:
            driver.close()
        measure_starts(launcher, minimal, figures)

        driver, _, pid = launcher.driver()
        try:
            h.wait_for(lambda: driver.execute("return !!document.querySelector('.chat-view');"), timeout=600,
                       what="the chat view")
            for size in SIZES:
                text = json.dumps(history(size), ensure_ascii=False)
                print(f"{size} conversations: stored list {len(text) / 1e6:.1f} million characters")
            memory = {}
            for round_number in range(ROUNDS):
                print(f"round {round_number + 1} of {ROUNDS} (load {load()})", flush=True)
                for size in SIZES:
                    measure_size(driver, size, round_number, figures)
                    memory.setdefault(size, []).append(pss_mib(pid))
            print_sizes(figures, SIZES)
            for size in memory:  # none with ULVO_BENCH_ROUNDS=0 (the start alone)
                print(f"memory (PSS, process tree) after the steps with {size} conversations: "
                      f"median {statistics.median(memory[size]):.0f} MiB")
        finally:
            driver.close()
    finally:
        backend.close()
    print(f"load at end (1, 5, 15 min): {load()}")


if __name__ == "__main__":
    main()
