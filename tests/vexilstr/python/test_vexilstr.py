"""The Python module end to end: the real libvexilstr.so, a pseudo-terminal
as the sign on COM2 or a loopback TCP server as a networked one, and the
control driven by names as a script drives it."""
import os
import pydoc
import re
import select
import socket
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

    def test_the_first_string_of_the_modules_help_reaches_the_sign(self):
        # The help's own first example, run as written: COM2 is the pty here.
        example = re.search(r"\n\n((?:    .*\n)+)", vexilstr.__doc__).group(1)
        self.assertIn("UpdateString", example)
        exec(compile(re.sub(r"(?m)^    ", "", example), "<help>", "exec"), {})
        self.assertEqual(read_available(self.master, len(HELLO)), HELLO)

    def test_help_and_dir_show_the_controls_members_with_their_types(self):
        text = pydoc.render_doc(vexilstr.Control, renderer=pydoc.plaintext)
        self.assertIn("UpdateString(self, label: str, text: str, color: int, flash: int) -> None", text)
        self.assertIn("Initialize(self) -> None", text)
        for name, kind in (("NetworkPort", "int, 0-65535:"), ("SerialStopBits", "float:"),
                           ("NetworkAddress", "str or None:"), ("Enabled", "bool:"), ("SignAddress", "int:")):
            self.assertRegex(text, rf"\n \|  {name}\n \|      {kind} ")
        names = {"ConnectMode", "NetworkAddress", "NetworkPort", "SerialComPort", "SerialBaudRate", "SerialParity",
                 "SerialDataBits", "SerialStopBits", "SignAddress", "Enabled", "Initialize", "UpdateString"}
        with vexilstr.Control() as c:
            self.assertLessEqual(names, set(dir(c)))
            # The module's table is the control's type information: names,
            # kinds, value types and the control's parameter names.
            found = vexilstr._members_of_type_info(c._disp)
            self.assertEqual({n: {k: m[k] for k in ("get", "put", "params")} for n, m in found.items()},
                             vexilstr._members_of_table())

    def test_keywords_and_a_port_above_32767_reach_a_tcp_sign(self):
        server = socket.socket()
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        for port in range(50000, 50100):
            try:
                server.bind(("127.0.0.1", port))
                break
            except OSError:
                continue
        server.listen(1)
        server.settimeout(5)
        try:
            with vexilstr.Control(ConnectMode=1, NetworkAddress="127.0.0.1", NetworkPort=port,
                                  SignAddress=1) as c:
                self.assertEqual(c.NetworkPort, port)
                c.Initialize()
                c.UpdateString(text="HELLO", flash=0, label="A", color=2)
                peer, _ = server.accept()
                with peer:
                    peer.settimeout(5)
                    got = b""
                    while len(got) < len(HELLO):
                        chunk = peer.recv(4096)
                        if not chunk:
                            break
                        got += chunk
                self.assertEqual(got, HELLO)
                c.NetworkPort = 65535
                self.assertEqual(c.NetworkPort, 65535)
                c.NetworkPort = 0
                self.assertEqual(c.NetworkPort, 0)
        finally:
            server.close()

    def test_argument_errors_name_the_argument_and_the_control_is_left_as_it_was(self):
        with vexilstr.Control(SignAddress=7) as c:
            cases = [
                (lambda: c.UpdateString("A", "x", 2), TypeError, "UpdateString(): missing a required argument: 'flash'"),
                (lambda: c.UpdateString("A", "x", 2, 0, 1), TypeError, "UpdateString(): too many positional"),
                (lambda: c.UpdateString("A", "x", 2, 0, flsh=1), TypeError, "unexpected keyword argument 'flsh'"),
                (lambda: c.UpdateString("A", "x", "2", 0), TypeError, "'color' must be an int, not str"),
                (lambda: c.UpdateString("A", "x", 40000, 0), ValueError,
                 "'color' must be from -32768 to 32767, not 40000"),
                (lambda: c.UpdateString(1, "x", 2, 0), TypeError, "'label' must be a str, not int"),
                (lambda: setattr(c, "NetworkPort", 65536), ValueError, "NetworkPort must be from 0 to 65535, not 65536"),
                (lambda: setattr(c, "NetworkPort", -1), ValueError, "NetworkPort must be from 0 to 65535, not -1"),
                (lambda: setattr(c, "NetworkPort", "3001"), TypeError, "NetworkPort must be an int, not str"),
                (lambda: setattr(c, "SignAddress", 70000), ValueError, "SignAddress must be from -32768 to 32767"),
                (lambda: setattr(c, "SignAddress", True), TypeError, "SignAddress must be an int, not bool"),
                (lambda: setattr(c, "SerialBaudRate", 2**31), ValueError, "SerialBaudRate must be from"),
                (lambda: setattr(c, "SerialStopBits", "1"), TypeError, "SerialStopBits must be a float, not str"),
                (lambda: setattr(c, "SerialStopBits", 1e39), ValueError, "SerialStopBits is too large"),
                (lambda: setattr(c, "SerialComPort", None), TypeError, "SerialComPort must be a str, not NoneType"),
                (lambda: setattr(c, "Enabled", 1), TypeError, "Enabled must be a bool, not int"),
                (lambda: vexilstr.Control(SignAdress=1), TypeError, "unexpected keyword argument 'SignAdress'"),
            ]
            for call, kind, text in cases:
                with self.subTest(text):
                    with self.assertRaises(kind) as e:
                        call()
                    self.assertIn(text, str(e.exception))
            self.assertEqual((c.SignAddress, c.NetworkPort, c.SerialBaudRate), (7, 3001, 9600))
            c.NetworkAddress = "host"
            c.NetworkAddress = None  # unset again
            self.assertIsNone(c.NetworkAddress)

    def test_a_refused_value_raises_the_controls_text_and_a_closed_control_says_so(self):
        c = vexilstr.Control()
        with self.assertRaises(vexilstr.VexilError) as e:
            c.SignAddress = 300
        self.assertEqual(str(e.exception), "Error: Invalid SignAddress setting. (HRESULT 0x80070057)")
        with self.assertRaises(vexilstr.VexilError) as e:
            vexilstr.Control(SerialComPort="com1")
        self.assertEqual(e.exception.description, "Error: Invalid SerialComPort setting.")
        self.assertFalse(c.closed)
        c.close()
        c.close()
        self.assertTrue(c.closed)
        for use in (lambda: c.SignAddress, lambda: setattr(c, "SignAddress", 1), c.Initialize):
            with self.assertRaises(ValueError) as e:
                use()
            self.assertIn("this Control was closed", str(e.exception))

    def test_the_library_is_found_where_the_environment_says(self):
        self.assertEqual(vexilstr.library_path(), os.environ["VEXILSTR_LIBRARY"])
        os.environ["VEXILSTR_LIBRARY"] = ""
        self.assertTrue(vexilstr.library_path().endswith("libvexilstr.so"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
