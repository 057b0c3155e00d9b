"""The real `txhub --headless --web ...` for the console's Python tests (the
page in a browser, the TLS path), with signs on loopback sockets.

Everything the program touches is the case's own: home folder, settings
(XDG_CONFIG_HOME), runtime folder (message ports). VEXIL_BIN_DIR names the
built programs. No fixed sleeps: every wait polls what it waits for.
"""

import os
import re
import signal
import socket
import subprocess
import threading
import time
from pathlib import Path

TIMEOUT = float(os.environ.get("VEXIL_CONSOLE_TIMEOUT", "30"))
SETTINGS_FOLDER = "Brenlow Devices, Inc."


def wait_until(fn, what, timeout=None, every=0.05):
    """Polls fn() until it gives a true value, which it returns; else raises
    AssertionError naming `what` (a string, or a callable giving one)."""
    end = time.monotonic() + (TIMEOUT if timeout is None else timeout)
    while True:
        got = fn()
        if got:
            return got
        if time.monotonic() >= end:
            raise AssertionError(f"timed out: {what() if callable(what) else what}")
        time.sleep(every)


def closed_port():
    """A port on 127.0.0.1 with nobody listening."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Sign:
    """A TCP/IP sign on 127.0.0.1 that takes every byte and answers nothing.
    `pace` (bytes a tenth of a second) reads slowly through a small receive
    buffer, so that a large file stays in its send for a while."""

    def __init__(self, port=0, pace=None):
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        if pace:
            self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.pace = pace
        self._lock = threading.Lock()
        self._received = b""
        threading.Thread(target=self._serve, daemon=True).start()

    @property
    def received(self):
        with self._lock:
            return self._received

    def _serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            with conn:
                while True:
                    try:
                        data = conn.recv(self.pace or 65536)
                    except OSError:
                        break
                    if not data:
                        break
                    with self._lock:
                        self._received += data
                    if self.pace:
                        time.sleep(0.1)

    def close(self):
        self.listener.close()


class Hub:
    """One case's txhub and its folders under `scratch`."""

    def __init__(self, scratch, locbook="", settings=None):
        self.scratch = Path(scratch)
        self.home = self.scratch / "home"
        self.config = self.scratch / "config"
        self.runtime = self.scratch / "runtime"
        self.home.mkdir(parents=True, exist_ok=True)
        (self.config / SETTINGS_FOLDER).mkdir(parents=True, exist_ok=True)
        self.runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
        (self.home / "locbook.ini").write_bytes(locbook.encode("latin-1"))
        if settings is not None:
            self.settings_file.write_bytes(settings.encode("latin-1"))
        self.env = dict(os.environ)
        self.env.update(
            {
                "HOME": str(self.scratch),
                "XDG_CONFIG_HOME": str(self.config),
                "XDG_RUNTIME_DIR": str(self.runtime),
                "TXHUB_ERRORBOX": "",  # set and empty: no notice is started
            }
        )
        self.env.pop("TXHUB_HOME", None)
        self.process = None
        self.url = self.port = self.token = None
        self.runs = 0

    @property
    def settings_file(self):
        return self.config / SETTINGS_FOLDER / "txhub.ini"

    @staticmethod
    def program():
        return str(Path(os.environ.get("VEXIL_BIN_DIR", ".")) / "txhub")

    def err(self):
        try:
            return (self.scratch / "hub.err").read_text(errors="replace")
        except OSError:
            return ""

    def start(self, web="127.0.0.1:0", extra=()):
        """Starts the windowless copy that serves the console and reads the
        address it prints; returns the address (with ?token=)."""
        with open(self.scratch / "hub.out", "w") as out, open(self.scratch / "hub.err", "w") as err:
            self.process = subprocess.Popen(
                [self.program(), "--headless", "--home", str(self.home), "--web", web, *extra],
                env=self.env,
                stdin=subprocess.DEVNULL,
                stdout=out,
                stderr=err,
            )
        line = re.compile(r"console is at (https?)://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64})")

        def printed():
            if self.process.poll() is not None:
                raise AssertionError(f"txhub ended with {self.process.returncode}: {self.err()}")
            return line.search(self.err())

        m = wait_until(printed, lambda: f"txhub printed no console address: {self.err()}")
        self.scheme, self.port, self.token = m.group(1), int(m.group(2)), m.group(3)
        self.url = m.group(0)[len("console is at ") :]
        return self.url

    def run_once(self, args):
        """Runs txhub to its end (a refused console, a hand-over); (code, standard error)."""
        self.runs += 1
        done = subprocess.run([self.program(), *args], env=self.env, capture_output=True, text=True, timeout=30)
        return done.returncode, done.stderr

    def job(self, number, files):
        folder = self.home / str(number)
        folder.mkdir()
        for name, data in files.items():
            (folder / name).write_bytes(data)

    def hand_over(self, submission):
        """Hands a submission to the running copy, as the Site Manager does."""
        code, err = self.run_once(["--headless", "--exit-when-idle", "--home", str(self.home), "--", submission])
        if code != 0:
            raise AssertionError(f"the hand-over of {submission!r} ended with {code}: {err}")

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def text_packet(text):
    return b"\x01Z00\x02AA" + text + b"\x04"
