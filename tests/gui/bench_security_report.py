"""Benchmark (prints figures, asserts nothing): how long the real window takes to show security
reports of 100 to 100,000 findings, and reports of 100 findings one of whose texts is megabytes
long, with a user's defaults. The report file lies where the
platform writes it; the time runs from the native answer reaching the page to the first paint
that shows the report, and from opening the panel to that paint; beside it, the longest the page
stayed still meanwhile (the longest gap between the ticks of a timer: a window frozen that long).

    tests/gui/run-in-session.sh /usr/bin/python3 tests/gui/bench_security_report.py \\
        build/src/main/ulvo-vexil [CASES...]

A case is a number of findings, or FIELD=MB (pattern=10: the first secret's pattern is 10 MB;
FIELD is pattern or file).
"""

import json
import os
import socket
import sys
import time
import urllib.error

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402

HOME = os.environ["HOME"]
REPORT = os.path.join(HOME, "Documents", "ULVO", "Vexil", "ulvo-platform", "security_reports",
                      "latest_report.json")
DEADLINE = 300
SEVERITIES = ["CRITICAL", "HIGH", "MEDIUM", "LOW", "INFO"]


def report_of(n):
    """n findings: six in ten secrets, three in ten CVE, one in ten cloud findings (as the page
    benchmark in web/e2e makes them)."""
    secrets, cves = round(n * 0.6), round(n * 0.3)
    clouds = n - secrets - cves
    return {
        "score": {"score": 12, "grade": "F", "recommendations": ["Rotate the keys.", "Upgrade packages."]},
        "secrets": {
            "total_findings": secrets,
            "by_severity": {"CRITICAL": -(-secrets // 5), "HIGH": -(-secrets // 5)},
            "findings": [{"file": f"src/module_{i % 977}/file_{i}.py", "line": i % 400 + 1,
                          "severity": SEVERITIES[i % 5], "pattern": "Generic API Key" if i % 2 else "AWS Access Key"}
                         for i in range(secrets)],
        },
        "vulnerabilities": {
            "total_vulnerabilities": cves,
            "packages_checked": cves,
            "vulnerabilities": [{"id": f"CVE-2024-{10000 + i}", "package": f"package-{i}",
                                 "version": f"1.{i % 30}.{i % 7}", "severity": SEVERITIES[i % 5],
                                 "summary": "Remote code execution through crafted input in a parser of untrusted documents"}
                                for i in range(cves)],
        },
        "aws": {
            "total_findings": clouds,
            "mock": True,
            "findings": [{"service": ["S3", "IAM", "EC2"][i % 3], "title": f"Finding {i}",
                          "description": "A resource is open to the whole internet and has no logging configured.",
                          "severity": SEVERITIES[i % 5]} for i in range(clouds)],
        },
        "generated_at": "2026-12-17T09:30:00Z",
    }


def report_with_huge_text(field, mb):
    """100 findings, the first secret's `field` a text of `mb` megabytes (words of an access key),
    as the page benchmark in web/e2e makes it."""
    report = report_of(100)
    length = round(mb * 1e6)
    word = "AKIAIOSFODNN7EXAMPLE "
    report["secrets"]["findings"][0][field] = (word * -(-length // len(word)))[:length]
    return report


def report_of_case(name):
    """(label, report, runs) of a case named as on the command line."""
    field, _, mb = name.partition("=")
    if not mb:
        size = int(name)
        return f"{size} findings", report_of(size), 3 if size <= 20_000 else 1
    if field not in ("pattern", "file"):
        raise SystemExit(f"no such field to fill: {field}")
    return f"{field} of {mb} MB", report_with_huge_text(field, float(mb)), 1


# Notes when the panel opens, when the report's answer reaches the page (the bridge's reply is
# wrapped), the paint after the report's cards appear, and the longest gap between timer ticks.
WATCH = """
    window.__bench = { still: 0 };
    let last = performance.now();
    const tick = () => {
        const now = performance.now();
        if (window.__bench.answered !== undefined) window.__bench.still = Math.max(window.__bench.still, now - last);
        last = now;
        if (window.__bench.shown === undefined) setTimeout(tick, 0);
    };
    setTimeout(tick, 0);
    const handler = window.webkit.messageHandlers.ulvo;
    if (!handler.__benchPost) {
        handler.__benchPost = handler.postMessage.bind(handler);
        handler.postMessage = (message) => {
            const reply = handler.__benchPost(message);
            if (!JSON.stringify(message).includes('load_security_report')) return reply;
            return reply.then((raw) => { window.__bench.answered = performance.now(); return raw; });
        };
    }
    const look = () => {
        if (document.querySelector('[data-testid="security-scan"]')) window.__bench.opened ??= performance.now();
        if (document.querySelector('.scan-card')) {
            requestAnimationFrame(() => setTimeout(() => { window.__bench.shown = performance.now(); }, 0));
        } else {
            requestAnimationFrame(look);
        }
    };
    requestAnimationFrame(look);
"""


def patiently(call, what):
    """A WebDriver call that a busy page may hold up past the driver's own time-out."""
    deadline = time.monotonic() + DEADLINE
    while True:
        try:
            return call()
        except (AssertionError, urllib.error.URLError, socket.timeout, TimeoutError):
            if time.monotonic() >= deadline:
                raise AssertionError(f"timed out: {what}") from None
            time.sleep(0.5)


def show(driver, label):
    driver.execute(WATCH)
    driver.click('button[title="기능 추가"]')
    items = driver.execute("return [...document.querySelectorAll('.add-menu-item')].map((e) => e.innerText.trim());")
    index = next(i for i, label in enumerate(items) if "보안 · 터미널 · 로그" in label)
    patiently(lambda: driver.click(f".add-menu button.add-menu-item:nth-of-type({index + 1})"), "the menu click")
    bench = h.wait_for(lambda: patiently(lambda: driver.execute("return window.__bench.shown ? window.__bench : null;"),
                                         "the page"), timeout=DEADLINE, interval=0.1, what=f"{label} shown")
    driver.click('[data-testid="overlay-layer"] [title="닫기"]')
    h.wait_for(lambda: not h.shown(driver, '[data-testid="overlay-layer"]'), what="the overlay to close")
    return bench["shown"] - bench["answered"], bench["shown"] - bench["opened"], bench["still"]


def main():
    args = sys.argv[1:]
    if args and os.path.sep in args[0]:
        os.environ["ULVO_APP"] = h.APP = os.path.abspath(args.pop(0))
    cases = args or ["100", "10000", "20000", "100000", "pattern=1", "pattern=3", "pattern=10", "file=3"]
    os.makedirs(os.path.dirname(REPORT), exist_ok=True)
    driver = h.WebDriver()
    try:
        page = h.Page(driver)
        h.sign_in_as_returning_user(driver, page, "bench-token", {"username": "bench", "email": "b@example.com"})
        print("security report in the real window: ms from the answer to the paint (from opening the panel) "
              "[longest still]")
        for name in cases:
            label, report, count = report_of_case(name)
            with open(REPORT, "w", encoding="utf-8") as f:
                json.dump(report, f)
            try:
                runs = [show(driver, label) for _ in range(count)]
            except AssertionError:
                # The page is still busy: nothing after this can be measured in it.
                print(f"{label:>16}: not shown within {DEADLINE} s", flush=True)
                break
            work, opened, still = (sorted(r[i] for r in runs)[len(runs) // 2] for i in range(3))
            print(f"{label:>16} ({os.path.getsize(REPORT) / 1e6:.1f} MB): median {work:.0f} ms ({opened:.0f} ms) "
                  f"[{still:.0f}]; runs {', '.join(f'{w:.0f} [{s:.0f}]' for w, _, s in runs)}", flush=True)
    finally:
        driver.close()


if __name__ == "__main__":
    main()
