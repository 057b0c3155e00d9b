"""The real errorbox on a desktop without a notification service (the session
bus of the test has none): its window, as a screen reader reads it over
AT-SPI on an X server of its own (atspi_session.py), carries the
Communications Manager's icon and tells the notice, and OK ends the program."""

import atspi_session as at

TITLE = "VexilNET Communications Manager"


class ErrorBox(at.TestCase):
    def test_the_window_carries_the_icon_and_the_notice(self):
        app = self.session.start("errorbox")
        window = app.find(role="dialog", name=TITLE)
        self.session.look("errorbox")
        self.assertEqual(app.icon_sizes(TITLE), [16, 24, 32, 48, 64])
        labels = [at.name(label) for label in app.find_all(role="label", within=window)]
        self.assertIn("A job could not be sent", labels)
        at.press(app.find(role="push button", name="OK", within=window))
        at.wait_until(lambda: app.process.poll() is not None, "errorbox did not end after OK")
        self.assertEqual(app.process.returncode, 0)


if __name__ == "__main__":
    at.main()
