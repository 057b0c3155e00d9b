"""The Python module end to end: the real libvexilstr.so, a pseudo-terminal
as the sign on COM2, and the control driven by names as a script drives it."""
import os
import select
import sys
import tempfile
import unittest

import vexilstr

HELLO = b"\x01Z01\x02GA\x070\x1c2HELLO\x04"


def read_available(fd, want, timeout=5.0):
    got = b""
    while len(got) < want:
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            break
        got += os.read(fd, 4096)
    return got


class ModuleTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="vexilstr-py-")
        self.env = dict(os.environ)
        # No simulator of this user hears the strings; COM2 is the pseudo-terminal.
        os.environ["XDG_RUNTIME_DIR"] = self.dir.name
        self.master, slave = os.openpty()
        self.slave_path = os.ttyname(slave)
        os.close(slave)
        ports = os.path.join(self.dir.name, "ports.ini")
        with open(ports, "w") as f:
            f.write(f"[Ports]\nCOM2={self.slave_path}\n")
        os.environ["VEXIL_PORTS"] = ports

    def tearDown(self):
        os.close(self.master)
        os.environ.clear()
        os.environ.update(self.env)
        self.dir.cleanup()

    def test_a_string_reaches_a_pty_sign(self):
        c = vexilstr.Control()
        self.assertEqual(c.SerialComPort, "COM1")
        self.assertEqual(c.NetworkPort, 3001)
        self.assertIsNone(c.NetworkAddress)
        self.assertIs(c.Enabled, True)
        c.SerialComPort = "COM2"
        c.SignAddress = 1
        c.SerialBaudRate = 115200
        c.SerialStopBits = 1.5
        self.assertEqual(c.SerialComPort, "COM2")
        self.assertEqual(c.SerialStopBits, 1.5)
        c.SerialStopBits = 2  # an int where the control takes a float: converted; 1.5 needs 5 data bits
        c.Initialize()
        c.UpdateString("A", "HELLO", 2, 0)
        self.assertEqual(read_available(self.master, len(HELLO)), HELLO)
        c.close()

    def test_failures_raise_with_the_controls_text(self):
        with vexilstr.Control() as c:
            with self.assertRaises(vexilstr.VexilError) as e:
                c.SerialComPort = "COM17"
            self.assertEqual(e.exception.description, "Error: Invalid SerialComPort setting.")
            self.assertEqual(e.exception.hresult & 0xFFFFFFFF, 0x80070057)
            self.assertEqual(c.SerialComPort, "COM1")
            with self.assertRaises(vexilstr.VexilError) as e:
                c.UpdateString("A", "x", 4, 0)
            self.assertEqual(e.exception.description, "Error: Invalid argument in method UpdateString.")
            with self.assertRaises(vexilstr.VexilError) as e:
                c.UpdateString("A", "x", 1, 0)  # no Initialize: no link
            self.assertEqual(e.exception.description, "Error: Could not communicate with sign.")
            with self.assertRaises(vexilstr.VexilError):
                c.SignAddress = 256
            with self.assertRaises(AttributeError):
                c.NoSuchProperty = 1
            with self.assertRaises(AttributeError):
                c.Initialize = 1  # a method is not set

    def test_the_library_is_found_where_the_environment_says(self):
        self.assertEqual(vexilstr.library_path(), os.environ["VEXILSTR_LIBRARY"])
        os.environ["VEXILSTR_LIBRARY"] = ""
        self.assertTrue(vexilstr.library_path().endswith("libvexilstr.so"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
