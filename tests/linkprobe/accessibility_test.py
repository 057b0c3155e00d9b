"""The real linkprobe as a screen reader reads it: over AT-SPI on an X server
of its own (atspi_session.py). After an error stops the tester, the status
line says what stopped it, read as the line's text: a port that is missing
(the line said "Sending") and a connection refused after complete passes
(it said "Complete"). The window and its messages carry the program's icon."""

import socket
import threading

import atspi_session as at

TITLE = "Network Tester"
ICON_SIZES = [16, 24, 32, 48, 64]


class Sink:
    """A loopback listener that takes every connection and reads it to its end."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen()
        self.port = self.listener.getsockname()[1]
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                while connection.recv(65536):
                    pass

    def close(self):
        # shutdown wakes the accept of the thread; a close alone would leave
        # the socket listening until that accept returns.
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        self.thread.join(10)


class Tester(at.TestCase):
    def start(self):
        ports = self.scratch / "ports.ini"
        # COM1 names a device that is not there: "port hardware not present".
        self.missing = self.scratch / "no-such-line"
        ports.write_text(f"[Ports]\r\nCOM1={self.missing}\r\n")
        app = self.session.start("linkprobe", env={"VEXIL_PORTS": ports})
        self.window = app.find(role="filler", name=TITLE)
        self.status = app.find(role="text", name="Status", within=self.window)
        return app

    def status_text(self):
        return at.text(self.status)

    def wait_status(self, test, what):
        return at.wait_until(lambda: test(self.status_text()), lambda: f"{what}; the status line reads {self.status_text()!r}")

    def dismiss(self, app, title, text):
        box = app.find(role="alert", name=title)
        self.session.look(f"linkprobe-{title}")
        self.assertIn(text, [at.name(label) for label in app.find_all(role="label", within=box)])
        self.assertEqual(app.icon_sizes(title), ICON_SIZES)
        at.press(app.find(role="push button", name="OK", within=box))
        app.wait_gone(role="alert", name=title)

    def test_a_port_error_replaces_sending_with_what_stopped_the_tester(self):
        app = self.start()
        self.assertEqual(app.icon_sizes(TITLE), ICON_SIZES)
        start = app.find(role="push button", name="Start", within=self.window)
        at.press(start)
        error = f"COM1 ({self.missing}): port hardware not present"
        self.dismiss(app, TITLE, error)
        self.assertEqual(self.status_text(), "Broadcast #  Stopped: " + error)
        self.assertEqual(at.name(start), "Start")

    def test_a_socket_error_after_complete_passes_replaces_their_complete(self):
        app = self.start()
        sink = Sink()
        self.addCleanup(sink.close)
        at.press(app.find(role="radio button", name="TCP/IP", within=self.window))
        at.press(app.find(role="check box", name="Broadcast", within=self.window))
        address = app.find(role="text", name="IP Address:", within=self.window)
        port = app.find(role="text", name="Port:", within=self.window)
        address.queryEditableText().setTextContents("127.0.0.1")
        port.queryEditableText().setTextContents(str(sink.port))
        button = app.find(role="push button", name="Start", within=self.window)
        at.press(button)
        self.wait_status(lambda s: s.startswith("Broadcast #  Complete ("), "the first pass did not complete")
        at.press(button)  # Stop
        at.wait_until(lambda: at.name(button) == "Start", "the button did not return to Start")
        sink.close()  # the next connect is refused

        at.press(button)
        self.dismiss(app, "Socket Error", "Error connecting to IP Address and/or Port")
        self.assertEqual(self.status_text(), "Broadcast # 1 Stopped: Error connecting to IP Address and/or Port")


if __name__ == "__main__":
    at.main()
