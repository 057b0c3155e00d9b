"""Drives the suite's real windows from outside, as a screen reader or an
automation tool would: through AT-SPI, Qt's accessibility bridge.

A test is a Python script run by CTest under an X server and a session bus
of its own (vexil_atspi_test in cmake/VexilTesting.cmake writes that command):

    on_own_display.sh dbus-run-session -- \\
        /usr/bin/python3 tests/<program>/<name>_test.py

with PYTHONPATH holding tests/support and VEXIL_BIN_DIR the built programs.
In the script:

    import atspi_session as at

    class Window(at.TestCase):      # unittest; one accessibility bus a script
        def test_names(self):
            app = self.session.start("vexilsim", ["-class", "T"],
                                     env={"VEXILSIM_INI": self.scratch / "sim.ini"})
            app.find(role="filler", name="Vexil Q410")
            app.key("ctrl+d", window="Vexil Q410")   # real keys, through the X server
            dialog = app.find(role="dialog", name="Change Display")
            spin = app.find(role="spin button", within=dialog)
            self.assertEqual((at.name(spin), at.value(spin)), ("Columns", 120))
            self.assertEqual(app.icon_sizes("Change Display"), [16, 24, 32, 48, 64])
            mark = app.mark()
            app.key("Escape", "shift+F10", window="Vexil Q410")
            menu = app.shown(role="popup menu", since=mark)  # popups are no child

    if __name__ == "__main__":
        at.main()

What it gives:
  Session.start(program, args, env, cwd)  starts a program of VEXIL_BIN_DIR
        (or a path) with Qt's bridge on, on the xcb platform, HOME and XDG_*
        in the case's scratch folder (`self.scratch`, also its working folder
        unless `cwd` is given); returns an App once the program shows up on the
        accessibility bus. Every program is stopped (SIGTERM, then SIGKILL) by
        its own process id when the case ends.
  App.find / find_all / wait_gone      waits for accessible objects by role,
        name (a string, or a callable that tests the name) and a predicate,
        inside `within` (default: the whole program); `showing_only=True`
        keeps to objects on the screen.
  App.mark / shown / focused           what the program showed or focused
        after a mark, from the bus's events: how a popup menu is found, as it
        is no child of its program's tree.
  App.window_ids / focus / key         the program's X windows by title (its
        own process only), input focus, and keys typed through the X server
        (xdotool), so Qt sees them as a user's.
  App.icon_sizes(title)                the sizes of the window's icon
        (_NET_WM_ICON), [] when it has none.
  name, role, value, text, extents, press, hover, click, children  small
        readers and actions on one accessible object.
  wait_until(fn, what)                 polls until fn() is true, else fails
        the case saying `what`.
  Session.look(label)                  with VEXIL_ATSPI_SHOTS=<folder>, a
        screenshot of the whole screen as <folder>/<label>.png (ImageMagick's
        `import`), to look at what a case saw; nothing otherwise.

Nothing here waits by a fixed sleep: every wait polls what it waits for, up
to a limit (VEXIL_ATSPI_TIMEOUT seconds, 20 by default), so a loaded machine
is only slower.

Written here because no Debian package drives Qt windows over AT-SPI from a
test: pyatspi gives the objects, this adds starting, waiting and the X side.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

TIMEOUT = float(os.environ.get("VEXIL_ATSPI_TIMEOUT", "20"))
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

_pyatspi = None


def _atspi():
    """pyatspi, imported once the accessibility bus answers (it connects on import)."""
    global _pyatspi
    if _pyatspi is None:
        import pyatspi  # noqa: E402 (the bus must be up first)

        _pyatspi = pyatspi
    return _pyatspi


class Timeout(AssertionError):
    pass


def _pump():
    """Hands the events that came over the bus to the listeners."""
    if _pyatspi is None:
        return
    from gi.repository import GLib

    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_until(fn, what, timeout=None, every=0.05):
    """Polls fn() until it gives a true value, which it returns; else raises
    Timeout naming `what` (a string, or a callable giving one)."""
    end = time.monotonic() + (TIMEOUT if timeout is None else timeout)
    last_error = None
    while True:
        _pump()
        try:
            got = fn()
            if got:
                return got
        except Exception as e:  # an object that went away while it was read
            last_error = e
        if time.monotonic() >= end:
            text = what() if callable(what) else what
            if last_error is not None:
                text += f" (last error: {last_error!r})"
            raise Timeout(f"timed out after {timeout or TIMEOUT:.0f} s: {text}")
        time.sleep(every)


# --- one accessible object ----------------------------------------------------


def name(acc):
    return acc.name or ""


def role(acc):
    return acc.getRoleName()


def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def showing(acc):
    return acc.getState().contains(_atspi().STATE_SHOWING)


def enabled(acc):
    return acc.getState().contains(_atspi().STATE_ENABLED)


def value(acc):
    """The current value of a spin box, slider or progress bar."""
    return acc.queryValue().currentValue


def text(acc):
    """The whole text of a label, text box or status line."""
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def extents(acc):
    """(x, y, width, height) on the screen."""
    e = acc.queryComponent().getExtents(_atspi().DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def press(acc, action=None):
    """Runs the object's action (`action` by name, else its first): what a
    screen reader's "activate" does. Qt answers when the action has run, so
    an action that opens a modal dialog answers only when the dialog closes:
    reach such a dialog by its keys instead."""
    a = acc.queryAction()
    names = [a.getName(i) for i in range(a.nActions)]
    index = 0 if action is None else names.index(action)
    if not a.doAction(index):
        raise AssertionError(f"{role(acc)} {name(acc)!r}: action {names[index]!r} refused")


def hover(acc):
    """Moves the mouse over the middle of the object, through the X server
    (xdotool): what shows a menu item's status-bar prompt or a tool tip."""
    x, y, w, h = extents(acc)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2)], check=True, capture_output=True)


def click(acc, button=1):
    """Clicks the middle of the object with the mouse, through the X server
    (xdotool): how a list entry is chosen, since Qt's lists offer no
    selection to AT-SPI."""
    hover(acc)
    subprocess.run(["xdotool", "click", str(button)], check=True, capture_output=True)


def describe(acc, depth=0, limit=6):
    """The tree under `acc` as text, for failure messages."""
    try:
        line = "  " * depth + f"{role(acc)} {name(acc)!r}"
        kids = children(acc) if depth < limit else []
    except Exception as e:
        return "  " * depth + f"<gone: {e!r}>"
    return "\n".join([line] + [describe(k, depth + 1, limit) for k in kids])


def _matches(acc, want_role, want_name, where):
    if want_role is not None and role(acc) != want_role:
        return False
    if want_name is not None:
        n = name(acc)
        if callable(want_name):
            if not want_name(n):
                return False
        elif n != want_name:
            return False
    return where is None or where(acc)


def _walk(acc, depth=0, limit=40):
    yield acc
    if depth >= limit:
        return
    for k in children(acc):
        if k is not None:
            yield from _walk(k, depth + 1, limit)


# --- a program ----------------------------------------------------------------


class App:
    def __init__(self, session, process, label, err):
        self.session = session
        self.process = process
        self.label = label
        self.err = err
        self.root = None

    @property
    def pid(self):
        return self.process.pid

    def _find_root(self):
        if self.process.poll() is not None:
            raise AssertionError(f"{self.label} ended with {self.process.returncode}: {self.stderr()}")
        desktop = _atspi().Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.get_process_id() == self.pid:
                return a
        return None

    def wait_ready(self):
        self.root = wait_until(self._find_root, f"{self.label} did not appear on the accessibility bus")
        return self

    def stderr(self):
        try:
            return self.err.read_text(errors="replace")
        except OSError:
            return ""

    def find_all(self, role=None, name=None, where=None, within=None, showing_only=True):
        base = within or self.root
        base.clear_cache()
        found = []
        for acc in _walk(base):
            try:
                if _matches(acc, role, name, where) and (not showing_only or showing(acc)):
                    found.append(acc)
            except Exception:
                continue  # gone while read
        return found

    def find(self, role=None, name=None, where=None, within=None, showing_only=True, timeout=None):
        """The first object that matches, waited for."""

        def first():
            got = self.find_all(role, name, where, within, showing_only)
            return got[0] if got else None

        return wait_until(
            first,
            lambda: f"no {role or 'object'} named {name!r} in {self.label}:\n" + describe(within or self.root),
            timeout,
        )

    def mark(self):
        """A point in the events to wait from (see shown, focused)."""
        return len(self.session.events)

    def _event(self, kind, mark, role, name):
        for what, pid, source in self.session.events[mark:]:
            try:
                if what == kind and pid == self.pid and _matches(source, role, name, None):
                    return source
            except Exception:
                continue
        return None

    def shown(self, role=None, name=None, since=0, timeout=None):
        """The object that was shown (after `since`, a mark) with that role
        and name: how a popup menu is found."""
        return wait_until(
            lambda: self._event("showing", since, role, name), f"{self.label} showed no {role} named {name!r}", timeout
        )

    def focused(self, role=None, name=None, since=0, timeout=None):
        """The object that took the keyboard focus (after `since`)."""
        return wait_until(
            lambda: self._event("focused", since, role, name), f"no {role} named {name!r} took the focus", timeout
        )

    def wait_gone(self, role=None, name=None, within=None, timeout=None):
        wait_until(lambda: not self.find_all(role, name, None, within), f"{role} {name!r} is still shown", timeout)

    # The X side: windows of this process by their titles.

    def window_ids(self, title):
        """The program's mapped X windows titled `title` (exactly)."""
        out = subprocess.run(
            ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.pid), "--name", f"^{re.escape(title)}$"],
            capture_output=True,
            text=True,
        ).stdout
        return [int(w) for w in out.split()]

    def window_id(self, title):
        return wait_until(lambda: self.window_ids(title), f"{self.label} shows no window titled {title!r}")[0]

    def focus(self, title):
        """Gives the window titled `title` the keyboard focus (there is no
        window manager to do it)."""
        wid = self.window_id(title)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(wid)], check=True, capture_output=True)
        return wid

    def key(self, *keys, window=None):
        """Types the keys (xdotool names: "shift+F10", "Menu", "ctrl+d",
        "Escape") into the focused window, or first focuses `window`."""
        if window is not None:
            self.focus(window)
        subprocess.run(["xdotool", "key", "--delay", "50", *keys], check=True, capture_output=True)

    def icon_sizes(self, title):
        """The widths of the icons that the window titled `title` carries."""
        wid = self.window_id(title)
        out = subprocess.run(
            ["xprop", "-id", str(wid), "_NET_WM_ICON"], capture_output=True, text=True, check=True
        ).stdout
        return sorted(int(w) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


# --- the session --------------------------------------------------------------


class Session:
    """The accessibility bus on this session bus, and the programs started on it."""

    def __init__(self):
        if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise RuntimeError("run under on_own_display.sh and dbus-run-session (see vexil_atspi_test)")
        # The session's own files; each case sets `scratch`, where its
        # programs keep theirs.
        self.folder = Path(tempfile.mkdtemp(prefix="vx-atspi-"))
        self.scratch = self.folder
        self.apps = []
        with open(self.folder / "at-spi-bus-launcher.err", "w") as errors:
            self.launcher = subprocess.Popen(
                [LAUNCHER, "--launch-immediately"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors
            )
        wait_until(self._bus_answers, "the accessibility bus did not come up")
        # What a screen reader follows: objects shown (a popup menu is no
        # child of its program's tree, only its "showing" event names it) and
        # the keyboard focus.
        self.events = []
        self._listener = self._record
        _atspi().Registry.registerEventListener(
            self._listener, "object:state-changed:showing", "object:state-changed:focused"
        )

    def _record(self, event):
        try:
            pid = event.source.get_process_id()
        except Exception:
            return
        if event.detail1:
            self.events.append((event.type.split(":")[-1], pid, event.source))

    def _bus_answers(self):
        if self.launcher.poll() is not None:
            raise RuntimeError(f"{LAUNCHER} ended with {self.launcher.returncode}")
        from gi.repository import Gio

        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        try:
            reply = bus.call_sync(
                "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None, 0, 1000, None
            )
        except Exception:
            return False
        return bool(reply.unpack()[0])

    def program(self, program):
        p = Path(program)
        if p.is_absolute():
            return p
        return Path(os.environ.get("VEXIL_BIN_DIR", ".")) / program

    def start(self, program, args=(), env=None, cwd=None):
        """Starts the program (in `cwd`, else the scratch folder) and waits
        until it is on the accessibility bus."""
        home = self.scratch / "home"
        runtime = self.scratch / "runtime"
        for d in (home, self.scratch / "config", self.scratch / "data"):
            d.mkdir(parents=True, exist_ok=True)
        runtime.mkdir(mode=0o700, parents=True, exist_ok=True)
        full = dict(os.environ)
        full.update(
            {
                "QT_ACCESSIBILITY": "1",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_QPA_PLATFORM": "xcb",
                "HOME": str(home),
                "XDG_CONFIG_HOME": str(self.scratch / "config"),
                "XDG_DATA_HOME": str(self.scratch / "data"),
                "XDG_RUNTIME_DIR": str(runtime),
                # libxkbcommon-x11 reads counted key names with strndup, which
                # AddressSanitizer's strict string checks take for an overflow.
                "ASAN_OPTIONS": "detect_stack_use_after_return=1:strict_string_checks=0",
            }
        )
        full.update({k: str(v) for k, v in (env or {}).items()})
        path = self.program(program)
        label = path.name
        err = self.scratch / f"{label}.{len(self.apps)}.err"
        with open(self.scratch / f"{label}.{len(self.apps)}.out", "w") as out, open(err, "w") as errors:
            process = subprocess.Popen(
                [str(path), *map(str, args)],
                env=full,
                cwd=str(cwd or self.scratch),
                stdin=subprocess.DEVNULL,
                stdout=out,
                stderr=errors,
            )
        app = App(self, process, label, err)
        self.apps.append(app)
        return app.wait_ready()

    def look(self, label):
        folder = os.environ.get("VEXIL_ATSPI_SHOTS")
        if not folder or not shutil.which("import"):
            return
        Path(folder).mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-window", "root", str(Path(folder) / f"{label}.png")], capture_output=True)

    def close_programs(self):
        for app in reversed(self.apps):
            app.stop()
        self.apps.clear()

    def close(self):
        self.close_programs()
        if self.launcher.poll() is None:
            self.launcher.terminate()
            try:
                self.launcher.wait(10)
            except subprocess.TimeoutExpired:
                self.launcher.kill()
                self.launcher.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


_session = None


class TestCase(unittest.TestCase):
    """A case with `self.session` (one accessibility bus for the script, its
    programs stopped after each case) and `self.scratch`, a folder of its own."""

    @classmethod
    def setUpClass(cls):
        global _session
        if _session is None:
            _session = Session()

    def setUp(self):
        # Short: the message ports' socket paths lie under it.
        self.scratch = Path(tempfile.mkdtemp(prefix="vx-"))
        self.session = _session
        self.session.scratch = self.scratch
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.addCleanup(self.session.close_programs)


def main():
    """Runs the script's cases (unittest); the accessibility bus ends with it."""
    try:
        program = unittest.main(verbosity=2, exit=False)
    finally:
        if _session is not None:
            _session.close()
    sys.exit(0 if program.result.wasSuccessful() else 1)
