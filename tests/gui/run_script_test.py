"""scripts/launch.sh, what the run command does once the application is built: on a machine
without python3.12 every kind of platform command still starts against the stand-in platform;
it brings up the backend stand-in, which keeps its accounts in the user's data folder, and stops
it again; and without a graphical session it starts nothing and says why. Runs inside
tests/gui/run-in-session.sh (private X server, session bus and temporary HOME)."""

import json
import os
import shutil
import socket
import subprocess
import sys
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
import harness as h  # noqa: E402

HOME = os.environ["HOME"]
REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LAUNCH = os.path.join(REPO, "scripts", "launch.sh")
BACKEND_PORT = 8000


def path_without(program, where):
    """The PATH with `program` taken out: each folder holding it is replaced by a folder (under
    `where`) of links to everything else in it."""
    folders = []
    for n, folder in enumerate(os.environ["PATH"].split(os.pathsep)):
        if not os.path.lexists(os.path.join(folder, program)):
            folders.append(folder)
            continue
        copy = os.path.join(where, str(n))
        os.makedirs(copy)
        for name in os.listdir(folder):
            if name != program:
                os.symlink(os.path.join(folder, name), os.path.join(copy, name))
        folders.append(copy)
    return os.pathsep.join(folders)


def backend_listening():
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", BACKEND_PORT)) == 0


class WithoutAGraphicalSession(unittest.TestCase):
    def test_nothing_starts_and_the_message_says_why(self):
        started = os.path.join(HOME, "started")
        fake_app = os.path.join(HOME, "fake-app")
        with open(fake_app, "w") as f:
            f.write(f"#!/bin/sh\ntouch '{started}'\n")
        os.chmod(fake_app, 0o755)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["ULVO_APP"] = fake_app
        done = subprocess.run([LAUNCH], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertIn("no graphical session", done.stderr)
        self.assertIn("xvfb-run", done.stderr)
        self.assertFalse(os.path.exists(started))
        self.assertFalse(backend_listening())


class WithoutPython312(unittest.TestCase):
    # One command of each way the platform is started, with the answer its stand-in gives.
    CASES = [
        # python3.12 -m src.cli in the platform root ($HOME/Documents/ULVO/Vexil/ulvo-platform)
        ("list_ulvo_models", {}, "ulvo-coder-7b\nulvo-chat-3b\nulvo-embed-small"),
        # python3.12 -c with a core module, in the parent of the working directory
        ("discover_agents", {}, list),
        # python3 -c with a function of the entry script, in the working directory
        ("perform_code_review", {"filepath": "app.py", "notes": ""}, dict),
        # sh with the launcher script ../ulvo.sh
        ("execute_claude_stream", {"query": "안녕", "model": "m"}, None),
    ]

    @classmethod
    def setUpClass(cls):
        if backend_listening():
            raise AssertionError(f"port {BACKEND_PORT} is taken; the run command's backend needs it")
        cls.saved_path = os.environ["PATH"]
        os.environ["PATH"] = path_without("python3.12", os.path.join(HOME, "path"))
        cls.addClassCleanup(os.environ.__setitem__, "PATH", cls.saved_path)
        if shutil.which("python3.12") is not None:
            raise AssertionError("python3.12 is still on PATH")
        # The driver starts the script, which starts the application with the same arguments.
        cls.driver = h.WebDriver(binary=LAUNCH)
        cls.page = h.Page(cls.driver)

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def test_every_kind_of_platform_command_starts(self):
        for command, args, expected in self.CASES:
            with self.subTest(command=command):
                answer = self.page.invoke(command, args)
                self.assertIn("ok", answer, answer)
                if expected is None:
                    continue
                if isinstance(expected, type):
                    self.assertIsInstance(answer["ok"], expected)
                else:
                    self.assertEqual(answer["ok"], expected)
        root = os.path.join(HOME, "Documents", "ULVO", "Vexil", "ulvo-platform")
        self.assertTrue(os.path.islink(root))

    def test_backend_keeps_accounts_in_the_data_folder(self):
        account = {"email": "runner@example.com", "username": "실행", "password": "secret-3"}
        request = urllib.request.Request(f"http://127.0.0.1:{BACKEND_PORT}/api/auth/signup",
                                         data=json.dumps(account).encode(),
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as response:
            self.assertEqual(response.status, 200)
        data = os.path.join(HOME, ".local", "share", "ulvo-backend-standin", "data.json")
        with open(data, encoding="utf-8") as f:
            self.assertEqual([u["email"] for u in json.load(f)["users"]], [account["email"]])

    def test_zz_the_backend_stops_with_the_application(self):
        # Named to run last: it ends the session the others use.
        self.assertTrue(backend_listening())
        self.driver.close()
        self.driver.close = lambda: None
        h.wait_for(lambda: not backend_listening(), what="the backend stand-in to stop")


if __name__ == "__main__":
    unittest.main(verbosity=2)
