"""The window of a start beside a running windowless copy (the user service),
clicked over AT-SPI on an X server of the test's own: "Open the Console"
hands the copy's console address with its token to the browser (xdg-open
and BROWSER name a recording script here), and "Stop the Service" stops the
real copy, after which the start goes on with the Communications Manager's
own window."""

import os
import re
import signal
import subprocess

import atspi_session as at

TITLE = "VexilNET Communications Manager (service)"
TEXT = "The Communications Manager is running as a service without a window"


class BesideTheService(at.TestCase):
    def start_service(self, args=()):
        """The windowless copy, in the folders session.start gives the windowed one."""
        self.home = self.scratch / "hub"
        self.home.mkdir()
        (self.home / "locbook.ini").write_bytes(b"")
        for d in ("home", "config", "data"):
            (self.scratch / d).mkdir(exist_ok=True)
        (self.scratch / "runtime").mkdir(mode=0o700, exist_ok=True)
        env = dict(os.environ)
        env.update(
            {
                "HOME": str(self.scratch / "home"),
                "XDG_CONFIG_HOME": str(self.scratch / "config"),
                "XDG_DATA_HOME": str(self.scratch / "data"),
                "XDG_RUNTIME_DIR": str(self.scratch / "runtime"),
                "TXHUB_ERRORBOX": "",
            }
        )
        env.pop("DISPLAY", None)
        self.err = self.scratch / "service.err"
        with open(self.err, "w") as err:
            self.service = subprocess.Popen(
                [str(self.session.program("txhub")), "--headless", "--home", str(self.home), *args],
                env=env,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=err,
            )
        self.addCleanup(self.stop_service)

    def stop_service(self):
        if self.service.poll() is None:
            self.service.send_signal(signal.SIGTERM)
            try:
                self.service.wait(10)
            except subprocess.TimeoutExpired:
                self.service.kill()
                self.service.wait()

    def recording_browser(self):
        """xdg-open and $BROWSER: a script that notes what it was asked to open."""
        tools = self.scratch / "tools"
        tools.mkdir()
        self.opened = self.scratch / "opened"
        script = tools / "xdg-open"
        script.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{self.opened}'\n")
        script.chmod(0o755)
        return {"PATH": f"{tools}:{os.environ['PATH']}", "BROWSER": str(script)}

    def window_beside(self, env):
        app = self.session.start("txhub", ["--home", self.home], env={"TXHUB_ERRORBOX": "", **env})
        window = app.find(role="dialog", name=TITLE)
        app.find(role="label", name=TEXT, within=window)
        return app, window

    def test_open_the_console_and_stop_the_service(self):
        self.start_service(["--web", "127.0.0.1:0"])
        printed = at.wait_until(
            lambda: re.search(r"console is at (http://127\.0\.0\.1:\d+/\?token=[0-9a-f]{64})", self.err.read_text()),
            lambda: f"the service printed no console address: {self.err.read_text()}",
        )
        app, window = self.window_beside(self.recording_browser())
        self.session.look("txhub-service-window")

        at.press(app.find(role="push button", name="Open the Console", within=window))
        at.wait_until(lambda: self.opened.exists() and self.opened.read_text(), "the browser was asked to open something")
        self.assertEqual(self.opened.read_text(), printed.group(1) + "\n")
        self.assertIsNone(self.service.poll(), "opening the console stopped the service")

        at.press(app.find(role="push button", name="Stop the Service", within=window))
        at.wait_until(lambda: self.service.poll() is not None, "the service stopped")
        self.assertEqual(self.service.returncode, 0, self.err.read_text())
        # The start goes on as the Communications Manager, with its window.
        app.find(role="filler", name="VexilNET Communications Manager")
        app.wait_gone(role="dialog", name=TITLE)
        self.assertEqual(self.opened.read_text(), printed.group(1) + "\n")

    def test_a_console_over_tls_is_opened_with_https(self):
        folder = self.scratch / "config" / "Brenlow Devices, Inc."
        folder.mkdir(parents=True)
        cert, key = self.scratch / "console.crt", self.scratch / "console.key"
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
             "-keyout", str(key), "-out", str(cert)],
            check=True, capture_output=True,
        )  # fmt: skip
        (folder / "txhub.ini").write_text(f"[Settings]\r\nWebCertificate={cert}\r\nWebKey={key}\r\n")
        self.start_service(["--web", "127.0.0.1:0"])
        printed = at.wait_until(
            lambda: re.search(r"console is at (https://127\.0\.0\.1:\d+/\?token=[0-9a-f]{64})", self.err.read_text()),
            lambda: f"the service printed no https address: {self.err.read_text()}",
        )
        app, window = self.window_beside(self.recording_browser())
        at.press(app.find(role="push button", name="Open the Console", within=window))
        at.wait_until(lambda: self.opened.exists() and self.opened.read_text(), "the browser was asked to open something")
        self.assertEqual(self.opened.read_text(), printed.group(1) + "\n")

    def test_without_a_console_the_window_only_stops_the_service(self):
        self.start_service()
        # The service's message port answers before the window is asked for.
        at.wait_until(
            lambda: any(p.is_socket() for p in (self.scratch / "runtime").rglob("*")), "the service's message port"
        )
        app, window = self.window_beside(self.recording_browser())
        buttons = sorted(at.name(b) for b in app.find_all(role="push button", within=window))
        self.assertEqual(buttons, ["Close", "Stop the Service"])
        self.assertFalse(self.opened.exists())


if __name__ == "__main__":
    at.main()
