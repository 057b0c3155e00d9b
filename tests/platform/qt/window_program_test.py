"""The window programs as the desktop meets them, run for real under Xvfb
(started on an X server of its own): without a display each one says so, names
the run without a window where it has one, and exits 1 (not Qt's abort);
with one, its windows carry the desktop entry's name as their X11 class
(read back with xprop), so a dock ties a window to its entry."""

import os
import subprocess
import tempfile
import time
import unittest

BIN = os.environ.get("VEXIL_BIN_DIR", ".")
APP_ID_PREFIX = "com.brenlowdevices."

# program, its arguments for a start with a window, the way to run it
# without one ("" where there is none)
PROGRAMS = [
    ("txhub", [], "txhub --headless"),
    ("vexilsim", ["-class", "WindowProgramTest"], "vexilsim --headless"),
    ("linkprobe", [], "linkprobe --headless"),
    ("dunmorabar", [], ""),
]


def scratch_env(folder, display):
    """An environment of its own (home, configuration, runtime folder), so no
    copy of the user's or another test's is found; `display` or none."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    for name in ("HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"):
        path = os.path.join(folder, name.lower())
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    if display:
        env["DISPLAY"] = display
        env["QT_QPA_PLATFORM"] = "xcb"
    return env


def window_classes(pid, env, timeout=20.0):
    """The WM_CLASS lines of the windows of process `pid`, once one shows."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ""],
                               env=env, capture_output=True, text=True).stdout.split()
        # Windows inside a top-level window carry no class of their own.
        classes = [line for line in (subprocess.run(["xprop", "-id", w, "WM_CLASS"], env=env, capture_output=True,
                                                    text=True).stdout.strip() for w in found)
                   if line.startswith("WM_CLASS(")]
        if classes:
            return classes
        time.sleep(0.2)
    return []


class WindowProgramTest(unittest.TestCase):
    def test_without_a_display_each_program_says_so_and_exits_1(self):
        for program, args, headless in PROGRAMS:
            with self.subTest(program=program), tempfile.TemporaryDirectory() as folder:
                run = subprocess.run([os.path.join(BIN, program)] + args, env=scratch_env(folder, None),
                                     capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(program + ": no display found", run.stderr)
                self.assertNotIn("Reinstalling", run.stderr)
                if headless:
                    self.assertIn("start " + headless, run.stderr)

    def test_windows_carry_the_desktop_entrys_name_as_their_class(self):
        display = os.environ.get("DISPLAY")
        self.assertTrue(display, "no X server was given")
        for program, args, _ in PROGRAMS:
            with self.subTest(program=program), tempfile.TemporaryDirectory() as folder:
                env = scratch_env(folder, display)
                with open(os.path.join(folder, "err"), "w+") as err:
                    child = subprocess.Popen([os.path.join(BIN, program)] + args, env=env,
                                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
                    try:
                        classes = window_classes(child.pid, env)
                    finally:
                        child.terminate()
                        try:
                            child.wait(10)
                        except subprocess.TimeoutExpired:
                            child.kill()
                            child.wait()
                    err.seek(0)
                    self.assertTrue(classes, f"{program} showed no window: {err.read()}")
                want = f'"{program}", "{APP_ID_PREFIX}{program}"'
                for line in classes:
                    self.assertTrue(line.endswith(want), f"{program}: {line}")


if __name__ == "__main__":
    unittest.main()
