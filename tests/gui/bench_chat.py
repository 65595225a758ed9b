"""Figures of the chat view in the real window (prints them; asserts nothing about time), with 2,000
stored conversations, one of them of 500 messages whose answer is 100 KB with markers:

- list: from the current-user answer of a log-in to the 2,000 entries in the sidebar;
- select: from the click on the long conversation to its answer in the DOM, and to the next frame;
- answer: from the arrival of a 100 KB answer (markers, a patch and an app-control block) to the
  answer and its sources in the DOM, and to the next frame (save step of the 2,000-entry list included).

    tests/gui/run-in-session.sh /usr/bin/python3 tests/gui/bench_chat.py build/src/main/ulvo-vexil
"""

import json
import os
import statistics
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402
from gui_test import Backend  # noqa: E402

ROUNDS = 5
CONVERSATIONS = 2000


def big_answer():
    lines = ["[TOKEN_UPDATE: 120, 340]", "[Router] engine selected", "📝 핵심 답변"]
    i = 0
    while sum(len(line.encode()) + 1 for line in lines) < 100_000:
        lines.append(f"{i}. 답변 줄 {i}: 설명과 예시를 담은 문장입니다. code `x = {i}` and more text here.")
        i += 1
    lines += ["file.py", "<<<< SEARCH", "old", "====", "new", ">>>> REPLACE",
              "<<<< APP_CONTROL", "beep", ">>>>", "[TOKENS_FINAL: 120, 340, 460]"]
    return "\n".join(lines)


def history(answer):
    entries = []
    for n in range(CONVERSATIONS):
        entries.append({"id": str(1_700_000_000_000 + n), "title": f"대화 {n}", "date": f"2024. {1 + n % 12}. {1 + n % 28}.",
                        "input": f"질문 {n}", "response": f"답 {n}",
                        "messages": [{"role": "user", "content": f"질문 {n}"}, {"role": "assistant", "content": f"답 {n}"}]})
    long = entries[0]
    long["title"] = "긴 대화"
    long["date"] = "2025. 1. 1."
    long["messages"] = [m for k in range(250) for m in ({"role": "user", "content": f"질문 {k} " * 20},
                                                        {"role": "assistant", "content": f"답변 {k} " * 60})]
    long["response"] = answer
    return entries


OBSERVE = """
    // Resolves with performance.now() when check() first holds after a DOM change.
    window.__bench_until = (check) => new Promise((resolve) => {
        if (check()) { resolve(performance.now()); return; }
        const observer = new MutationObserver(() => {
            if (check()) { observer.disconnect(); resolve(performance.now()); }
        });
        observer.observe(document.body, {childList: true, subtree: true, characterData: true});
    });
    window.__bench_frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(performance.now()))));
"""


def report(name, values):
    print(f"{name:<44} median {statistics.median(values):7.1f} ms   min {min(values):7.1f}   max {max(values):7.1f}"
          f"   ({len(values)} runs)")


def patient_driver_calls():
    """The harness gives each WebDriver call a minute; on a busy machine starting the session and
    the first page load can take longer, which says nothing about the figures measured here."""
    urlopen = urllib.request.urlopen

    def slow(request, *args, timeout=None, **kwargs):
        return urlopen(request, *args, timeout=600, **kwargs)

    h.urllib.request.urlopen = slow


def main():
    patient_driver_calls()
    for name in [n for n in os.environ if n.startswith("WEBKIT_")]:
        del os.environ[name]
    work = tempfile.mkdtemp(prefix="bench-chat-")
    os.chdir(work)
    backend = Backend()
    driver = h.WebDriver()
    try:
        ex = driver.execute

        def form_shown():
            # The first script waits for the page to finish loading, which a busy machine makes slow.
            try:
                return ex("return !!document.querySelector('.auth-form');")
            except (TimeoutError, OSError):
                return False

        h.wait_for(form_shown, timeout=300, what="the log-in form")
        driver.click(".auth-switch .link-button")
        for n, text in enumerate(["bench", "bench@example.com", "secret-1", "secret-1"], start=1):
            driver.type(f".auth-form label:nth-of-type({n}) input", text)
        driver.click(".auth-submit")
        h.wait_for(lambda: ex("return !!document.querySelector('.chat-view');"), what="the chat view")
        answer = big_answer()
        ex("localStorage.setItem('ulvo_chat_history', arguments[0]);", json.dumps(history(answer), ensure_ascii=False))
        ex("location.reload();")
        h.wait_for(lambda: ex(f"return document.querySelectorAll('.history-item').length === {CONVERSATIONS};"),
                   timeout=60, what="the reloaded list")
        print(f"stored list: {len(ex('return localStorage.getItem(arguments[0]);', 'ulvo_chat_history')) / 1e6:.1f} MB "
              f"(UTF-16 characters), answer {len(answer.encode()) / 1000:.0f} KB")

        list_ms, select_dom, select_frame, answer_dom, answer_frame = [], [], [], [], []
        for round_number in range(ROUNDS):
            # The page keeps a bounded buffer of resource timings: start each round with an empty one.
            ex("performance.clearResourceTimings();")
            # List: log out, log in; the frame mounts with the whole list.
            ex("document.querySelector('.logout').click();")
            h.wait_for(lambda: ex("return !!document.querySelector('.auth-form');"), what="the gate")
            driver.type(".auth-form label:nth-of-type(1) input", "bench@example.com")
            driver.type(".auth-form label:nth-of-type(2) input", "secret-1")
            ex(OBSERVE + f"window.__bench_list = window.__bench_until(() => document.querySelectorAll('.history-item').length === {CONVERSATIONS});")
            ex("document.querySelector('.auth-submit').click();")
            shown = ex("return window.__bench_list;")
            me = ex("""return performance.getEntriesByType('resource')
                        .filter((e) => e.name.endsWith('/api/auth/me')).at(-1).responseEnd;""")
            list_ms.append(shown - me)

            # Select the long conversation.
            times = ex(OBSERVE + """
                const button = [...document.querySelectorAll('.history-entry')].find((b) => b.title === '긴 대화');
                const t0 = performance.now();
                const dom = window.__bench_until(() => (document.querySelector('.answer-text')?.textContent.length ?? 0) > 50000);
                button.click();
                const t1 = await dom;
                const t2 = await window.__bench_frame();
                return [t1 - t0, t2 - t0];""")
            select_dom.append(times[0])
            select_frame.append(times[1])

            # A 100 KB answer arrives for a new send in that conversation.
            urllib.request.urlopen(urllib.request.Request(
                f"http://127.0.0.1:{Backend.PORT}/__control/fail", method="POST",
                headers={"Content-Type": "application/json"},
                data=json.dumps({"path": "/api/agent/vexil/query", "status": 200,
                                 "body": {"success": True, "result": answer.replace("답변 줄", f"새 답변 {round_number} 줄")}}).encode()),
                timeout=30).read()
            ex(OBSERVE + """
                window.__bench_answer = window.__bench_until(() =>
                    document.querySelector('.answer-text')?.textContent.includes(arguments[0]) &&
                    document.querySelector('[data-testid=source-citations]'))
                  .then(async (t) => [t, await window.__bench_frame()]);""", f"새 답변 {round_number} 줄")
            driver.type(".input-text", "vitest 성능 측정 질문\ue007")
            dom, frame = ex("return window.__bench_answer;")
            arrived = ex("""return performance.getEntriesByType('resource')
                        .filter((e) => e.name.endsWith('/api/agent/vexil/query')).at(-1).responseEnd;""")
            answer_dom.append(dom - arrived)
            answer_frame.append(frame - arrived)
            # Back to a fresh conversation for the next round.
            ex("document.querySelector('.sidebar-nav .nav-item').click();")

        print(f"{CONVERSATIONS} conversations, one of 500 messages; page clock (1 ms resolution)")
        report("show the list (after the user answer)", list_ms)
        report("select the long conversation: DOM", select_dom)
        report("select the long conversation: next frame", select_frame)
        report("100 KB answer with sources: DOM", answer_dom)
        report("100 KB answer with sources: next frame", answer_frame)
    finally:
        driver.close()
        backend.close()


if __name__ == "__main__":
    if len(sys.argv) > 1:
        os.environ["ULVO_APP"] = os.path.abspath(sys.argv[1])
        h.APP = os.environ["ULVO_APP"]
    main()
