"""errorbox's window on an X server of the test's own, with no notification
service on the session bus: read over AT-SPI (its list of jobs) and from the
X server (its windows, their stacking and the keyboard focus), while the
Communications Manager's window holds the focus as when the operator types
in it."""

import os
import subprocess

import atspi_session as at

TITLE = "VexilNET Communications Manager"
JOBS = [("101", "Main St"), ("102", "Elm Rd"), ("103", ""), ("104", "Dock 4"), ("105", "Harbour West")]


def focused_window():
    return int(subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True, check=True).stdout)


def above(upper, lower):
    """True when window `upper` lies above `lower` (xwininfo lists the top first)."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, check=True).stdout
    order = [int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")]
    return order.index(upper) < order.index(lower)


def args_of(number, site):
    return ["--job", number] + (["--site", site] if site else [])


class Notice(at.TestCase):
    def env(self):
        return {
            **os.environ,
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": str(self.scratch / "runtime"),
            "HOME": str(self.scratch / "home"),
            # As Session.start: libxkbcommon-x11's strndup trips the strict string checks.
            "ASAN_OPTIONS": "detect_stack_use_after_return=1:strict_string_checks=0",
        }

    def test_five_failures_give_one_window_that_lists_them_and_leaves_the_focus(self):
        home = self.scratch / "hub"
        home.mkdir()
        hub = self.session.start("txhub", ["--home", home], env={"TXHUB_ERRORBOX": "", "TXHUB_HOME": home})
        hub.find(role="filler", name=TITLE)
        typing = hub.focus(TITLE)

        box = self.session.start("errorbox", args_of(*JOBS[0]))
        notice = box.window_id(TITLE)
        # What tells a window manager not to give the new window the focus
        # (there is none here to ask): a user time of 0.
        user_time = subprocess.run(["xprop", "-id", str(notice), "_NET_WM_USER_TIME"], capture_output=True, text=True)
        self.assertEqual(user_time.stdout.strip(), "_NET_WM_USER_TIME(CARDINAL) = 0")
        # The operator brings the Communications Manager to the front again.
        for number, site in JOBS[1:]:
            subprocess.run(["xdotool", "windowraise", str(typing)], check=True)
            at.wait_until(lambda: above(typing, notice), "txhub's window is on top")
            later = subprocess.run(
                [str(self.session.program("errorbox")), *args_of(number, site)],
                env=self.env(),
                capture_output=True,
                text=True,
                timeout=60,
            )
            self.assertEqual(later.returncode, 0, later.stderr)
            self.assertIn("handed to the notice window already shown", later.stderr)
            at.wait_until(
lambda: above(notice, typing), f"job {number} raised the notice")
        self.session.look("errorbox-five-jobs")

        lines = box.find(role="list", name="Jobs that could not be sent")
        at.wait_until(lambda: len(at.children(lines)) == len(JOBS), "the notice lists five jobs")
        self.assertEqual(
            [at.name(item) for item in at.children(lines)],
            ["Job #101 to Main St", "Job #102 to Elm Rd", "Job #103", "Job #104 to Dock 4", "Job #105 to Harbour West"],
        )
        self.assertEqual(box.window_ids(TITLE), [notice], "one notice window")
        self.assertEqual(focused_window(), typing, "the keys still go to the window the operator types in")
        box.find(role="label", name="A job could not be sent")

        # OK closes it; the next failure opens a window of its own.
        at.press(box.find(role="push button", name="OK"))
        box.process.wait(20)
        again = self.session.start("errorbox", args_of("106", "Main St"))
        lines = again.find(role="list", name="Jobs that could not be sent")
        at.wait_until(lambda: [at.name(i) for i in at.children(lines)] == ["Job #106 to Main St"], "a new list")


if __name__ == "__main__":
    at.main()
