"""Figures of the desktop shell (prints them; asserts nothing about time):
start to first paint and memory (PSS) of the process tree after load, side by side with the bare
GTK + WebKitGTK window (build/tests/bench/bench_minimal_window, with WebKit's defaults and without
accelerated compositing), starts interleaved so that the machine's load falls on all alike; then
page-to-native round trips of get_security_info, and native events per second reaching a page
listener. Everything runs with the environment the session gives, as a user's would.

    tests/gui/run-in-session.sh /usr/bin/python3 tests/gui/bench_shell.py \
        build/src/main/ulvo-vexil build/tests/bench/bench_minimal_window
"""

import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402

STARTS = 7
ROUND_TRIPS = 10_000
EVENTS = 200_000


def process_tree(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo += children.get(pid, [])
    return tree


def pss_mib(root):
    total = 0
    for pid in process_tree(root):
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                total += int(re.search(r"^Pss:\s+(\d+) kB", f.read(), re.M).group(1))
        except (OSError, AttributeError):
            pass
    return total / 1024


def start_once(command):
    env = dict(os.environ, ULVO_TRACE="1")
    started = time.monotonic_ns()
    app = subprocess.Popen(command, env=env, stderr=subprocess.PIPE, text=True)
    try:
        for line in app.stderr:
            if line.startswith("[TRACE] first-paint "):
                painted = int(line.split()[2])
                break
        else:
            raise AssertionError("the application ended before its first paint")
        time.sleep(1.0)  # let the load settle before measuring memory (a figure, not a wait)
        return (painted - started) / 1e9, pss_mib(app.pid)
    finally:
        app.terminate()
        app.wait(timeout=20)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def compare_starts(minimal):
    programs = {"ulvo-vexil": [h.APP]}
    if minimal:
        programs["minimal window"] = [minimal]
        programs["minimal window, no acceleration"] = [minimal, "--no-acceleration"]
    figures = {name: [] for name in programs}
    for _ in range(STARTS):
        for name, command in programs.items():
            figures[name].append(start_once(command))
    medians = {}
    for name, runs in figures.items():
        starts, memory = zip(*runs)
        medians[name] = (statistics.median(starts), statistics.median(memory))
        print(f"{name}: start to first paint median {medians[name][0]:.3f} s "
              f"(min {min(starts):.3f}, max {max(starts):.3f}, {STARTS} runs); "
              f"memory after load (PSS, process tree) median {medians[name][1]:.1f} MiB")
    app = medians["ulvo-vexil"]
    for name in list(programs)[1:]:
        floor = medians[name]
        print(f"ulvo-vexil / {name}: start {app[0] / floor[0]:.2f}x, memory {app[1] / floor[1]:.2f}x")


def main():
    h.APP = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else h.APP
    minimal = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    compare_starts(minimal)
    print(f"executable: {os.path.getsize(h.APP) / 1024:.0f} KiB")

    os.environ["ULVO_TRACE"] = "1"
    driver = h.WebDriver()
    try:
        page = h.Page(driver)
        page.invoke("get_security_info")
        log = driver.log.name
        driver.log.flush()
        skip = sum(1 for line in open(log) if line.startswith("[TRACE] message"))
        driver.execute("""
            const [n] = arguments;
            const request = JSON.stringify({kind: 'invoke', cmd: 'get_security_info', args: {}});
            for (let i = 0; i < n; i += 1) await window.__ULVO_SHELL__.post(request);
            return n;""", ROUND_TRIPS)
        # The page's clock is coarsened to 1 ms: time on the native side, where each call arrives
        # as soon as the previous answer resolved in the page.
        stamps = [int(line.split()[2]) for line in open(log) if line.startswith("[TRACE] message")][skip:]
        gaps = [(b - a) / 1e6 for a, b in zip(stamps, stamps[1:])][: ROUND_TRIPS - 1]
        print(f"round trip get_security_info ({len(gaps)} awaited calls): median {statistics.median(gaps):.3f} ms, "
              f"p99 {percentile(gaps, 0.99):.3f} ms")

        rate = driver.execute("""
            const [n] = arguments;
            let seen = 0, started = 0;
            return await new Promise((resolve) => {
                window.__ULVO_SHELL__.listen('bench-event', () => {
                    seen += 1;
                    if (seen === n) resolve(n / ((performance.now() - started) / 1000));
                });
                started = performance.now();
                window.__ULVO_SHELL__.post(JSON.stringify(
                    {kind: 'shell', op: 'trace.emit', args: {event: 'bench-event', count: n}}));
            });""", EVENTS)
        print(f"events reaching a page listener: {rate:,.0f} per second ({EVENTS} events from a worker)")
    finally:
        driver.close()


if __name__ == "__main__":
    main()
