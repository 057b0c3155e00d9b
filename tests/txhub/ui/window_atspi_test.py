"""The Communications Manager's real window as a screen reader and the mouse
reach it, over AT-SPI on an X server of the test's own: the status bar's
prompts, the columns of the Error Log, the values of the panels."""

import socket
import subprocess
import threading

import atspi_session as at


def move_mouse_to(acc):
    x, y, w, h = at.extents(acc)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2)], check=True)


class Sink:
    """A TCP/IP sign on 127.0.0.1 that takes every byte and answers nothing."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.received = b""
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                self.received += data
            conn.close()

    def close(self):
        self.listener.close()


def closed_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Hub(at.TestCase):
    def start_hub(self, locbook="", args=()):
        self.home = self.scratch / "hub"
        self.home.mkdir()
        (self.home / "locbook.ini").write_bytes(locbook.encode("latin-1"))
        app = self.session.start(
            "txhub", ["--home", self.home, *args], env={"TXHUB_ERRORBOX": "", "TXHUB_HOME": self.home}
        )
        self.frame = app.find(role="filler", name="VexilNET Communications Manager")
        return app

    def status_text(self, app):
        bar = app.find(role="status bar", within=self.frame)
        bar.clear_cache()
        return at.name(bar)

    def job(self, number, files):
        folder = self.home / str(number)
        folder.mkdir()
        for name, data in files.items():
            (folder / name).write_bytes(data)

    def hand_over(self, submission):
        out = subprocess.run(
            [str(self.session.program("txhub")), "--home", str(self.home), "--", submission],
            capture_output=True,
            text=True,
            env={**__import__("os").environ, "XDG_RUNTIME_DIR": str(self.scratch / "runtime")},
        )
        self.assertEqual(out.returncode, 0, out.stderr)

    def test_the_status_bar_shows_the_prompt_of_the_command_under_the_mouse(self):
        app = self.start_hub()
        at.wait_until(lambda: self.status_text(app) == "Ready", "the status bar says Ready")
        menu = app.find(role="menu item", name="File", within=app.find(role="menu bar", within=self.frame))
        at.click(menu)
        remove = app.find(role="menu item", name=lambda n: n.startswith("Remove"))
        move_mouse_to(remove)
        at.wait_until(
            lambda: self.status_text(app) == "Remove selected job from Job List",
            lambda: f"the status bar shows {self.status_text(app)!r} over the Remove item",
        )
        log = app.find(role="menu item", name=lambda n: n.startswith("View Log"))
        move_mouse_to(log)
        at.wait_until(
            lambda: self.status_text(app) == "View selected Transmission Log file",
            lambda: f"the status bar shows {self.status_text(app)!r} over View Log",
        )
        self.session.look("txhub-menu-prompt")
        app.key("Escape")
        app.key("Escape")
        view = app.find(role="push button", name="View", within=app.find(role="tool bar", within=self.frame))
        move_mouse_to(view)
        at.wait_until(
            lambda: self.status_text(app) == "View selected job from Job List",
            lambda: f"the status bar shows {self.status_text(app)!r} over the View button",
        )
        move_mouse_to(app.find(role="label", name="Status", within=self.frame))
        at.wait_until(
            lambda: self.status_text(app) == "Ready",
            lambda: f"the status bar shows {self.status_text(app)!r} away from the commands",
        )

    def test_the_status_bar_is_ready_again_once_a_job_went_through(self):
        sink = Sink()
        self.addCleanup(sink.close)
        app = self.start_hub(
            f"[Gone]\r\nTCPIP=1\r\nIPPort={closed_port()}\r\n[Net]\r\nTCPIP=1\r\nIPPort={sink.port}\r\n"
        )
        failure = app.find(role="label", name="Last failure", within=self.frame)
        self.job(61, {"a.ezt": b"\x01Z00\x02AAFAIL\x04"})
        self.hand_over('61 "Pier" "Gone" "127.0.0.1" 0 0 0 0')
        at.wait_until(lambda: "Job 61" in at.text(failure), lambda: f"the failure is shown: {at.text(failure)!r}")
        self.job(62, {"a.ezt": b"\x01Z00\x02AAGOOD\x04"})
        self.hand_over('62 "Dock" "Net" "127.0.0.1" 0 0 0 0')
        at.wait_until(lambda: not (self.home / "62").exists(), "job 62 went through")
        at.wait_until(
            lambda: self.status_text(app) == "Ready" and at.text(failure) == "",
            lambda: f"after a good job the bar shows {self.status_text(app)!r} / {at.text(failure)!r}",
        )

    def value_of(self, app, caption, within):
        """The text of the value labelled `caption` (the caption's own label
        ends in ':' and is another object)."""
        label = app.find(role="label", name=caption, within=within)
        return at.text(label)

    def test_the_active_jobs_values_are_read_under_their_captions(self):
        # A sign that takes the connection and reads nothing: the file stays
        # in its send.
        quiet = socket.socket()
        quiet.bind(("127.0.0.1", 0))
        quiet.listen(1)
        self.addCleanup(quiet.close)
        app = self.start_hub(f"[Net]\r\nTCPIP=1\r\nIPPort={quiet.getsockname()[1]}\r\n")
        self.job(63, {"a.ezt": b"\x01Z00\x02AA" + b"q" * (8 << 20) + b"\x04"})
        self.hand_over('63 "Pier" "Net" "127.0.0.1" 0 0 0 0')
        panel = app.find(role="panel", name="Active Job", within=self.frame)
        at.wait_until(
            lambda: self.value_of(app, "Status", panel) == "Sending . . .",
            lambda: f"Status reads {self.value_of(app, 'Status', panel)!r}",
        )
        self.assertEqual(self.value_of(app, "Job #", panel), "63")
        self.assertEqual(self.value_of(app, "File", panel), "a.ezt")
        self.assertEqual(self.value_of(app, "File Size", panel), str((8 << 20) + 8))

    def test_the_job_view_and_the_details_read_their_values(self):
        app = self.start_hub("[Shop]\r\nPort=COM2\r\nBaud Rate=2400\r\n")
        (self.home / "resubmit.ini").write_bytes(
            b"[Resubmittals]\r\nResub1=202\r\n[202]\r\nSite Name=Airport Terminal B\r\nDriver Name=Shop\r\n"
            b"Port=2\r\nBaud Rate=9600\r\nTime Stamp=Sat Dec 31 14:37:00 2005\r\n"
        )
        # A job whose send window opens hours from now stays in the list.
        import time

        hour = time.localtime().tm_hour
        self.job(64, {"a.ezt": b"MSG"})
        self.hand_over(f'64 "Main St" "Shop" "5551234" 0 {(hour + 2) % 24} {(hour + 3) % 24} 0')
        tree = app.find(role="tree", name="Present Job List", within=self.frame)
        cell = app.find(name="64", within=tree)
        at.click(cell)
        app.key("alt+v", window="VexilNET Communications Manager")
        view = app.find(role="dialog", name="Job # 64")
        self.assertEqual(self.value_of(app, "Site Name", view), "Main St")
        self.assertEqual(self.value_of(app, "Baud Rate", view), "2400")
        self.session.look("txhub-job-view")
        app.key("Escape", window="Job # 64")

        app.key("alt+e", window="VexilNET Communications Manager")
        log = app.find(role="dialog", name="Error Log ")
        at.click(app.find(name=lambda n: n.startswith("Job #202"), within=log))
        self.session.look("txhub-error-log")
        at.press(app.find(role="push button", name="Details", within=log))
        details = app.find(role="dialog", name="Details of Failed Job")
        self.assertEqual(self.value_of(app, "Site Name", details), "Airport Terminal B")
        self.assertEqual(self.value_of(app, "Baud Rate", details), "9600")


if __name__ == "__main__":
    at.main()
