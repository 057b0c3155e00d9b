"""The console's TLS path against the real `txhub --headless --web`: with a
certificate and key of the test's own (made by openssl) named in the
settings, the console speaks https only: a request with the token is
answered over TLS and checked against that certificate, plain http to the
same port gets no answer. Beyond loopback without TLS and without
--web-insecure the program refuses to start its console.
"""

import http.client
import json
import socket
import ssl
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from console_hub import Hub, closed_port


def make_certificate(folder):
    """A self-signed certificate for 127.0.0.1 and its key, as PEM files."""
    cert, key = folder / "console.crt", folder / "console.key"
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
         "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", str(key), "-out", str(cert)],
        check=True, capture_output=True,
    )  # fmt: skip
    return cert, key


class Tls(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="vx-tls-"))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.scratch)])

    def test_with_a_certificate_the_console_speaks_https_only(self):
        cert, key = make_certificate(self.scratch)
        hub = Hub(self.scratch, settings=f"[Settings]\r\nWebCertificate={cert}\r\nWebKey={key}\r\n")
        self.addCleanup(hub.stop)
        url = hub.start()
        self.assertTrue(url.startswith(f"https://127.0.0.1:{hub.port}/?token="), url)

        # Checked against the test's certificate, for the address it names.
        context = ssl.create_default_context(cafile=str(cert))

        def request(path, headers):
            connection = http.client.HTTPSConnection("127.0.0.1", hub.port, context=context, timeout=10)
            try:
                connection.request("GET", path, headers=headers)
                reply = connection.getresponse()
                return reply.status, dict(reply.getheaders()), reply.read()
            finally:
                connection.close()

        status, headers, body = request("/api/queue", {"Authorization": f"Bearer {hub.token}"})
        self.assertEqual(status, 200, body)
        self.assertEqual(json.loads(body)["columns"], ["Job #", "Site", "Phone Number"])
        self.assertEqual(headers.get("Strict-Transport-Security"), "max-age=31536000")
        self.assertEqual(request("/api/queue", {})[0], 401)
        # The page's cookie is for https alone.
        status, headers, _ = request(f"/?token={hub.token}", {})
        self.assertEqual(status, 303)
        self.assertEqual(headers.get("Set-Cookie"), f"txhub_token={hub.token}; Path=/; HttpOnly; SameSite=Strict; Secure")

        # Plain http to the same port: no HTTP answer, and nothing of the queue.
        with socket.create_connection(("127.0.0.1", hub.port), timeout=10) as plain:
            plain.sendall(
                f"GET /api/queue HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer {hub.token}\r\n"
                "Connection: close\r\n\r\n".encode()
            )
            answer = b""
            try:
                while chunk := plain.recv(4096):
                    answer += chunk
            except (ConnectionResetError, socket.timeout):
                pass
        self.assertFalse(answer.startswith(b"HTTP/"), answer[:200])
        self.assertNotIn(b"Phone Number", answer)
        # Nor does a client that skips the certificate check reach it without TLS.
        with self.assertRaises((http.client.HTTPException, OSError)):
            connection = http.client.HTTPConnection("127.0.0.1", hub.port, timeout=10)
            connection.request("GET", "/api/queue", headers={"Authorization": f"Bearer {hub.token}"})
            connection.getresponse()
        # Still serving over TLS after the plain attempts.
        self.assertEqual(request("/api/queue", {"Authorization": f"Bearer {hub.token}"})[0], 200)

    def test_beyond_loopback_the_console_needs_tls_or_the_insecure_flag(self):
        cert, key = make_certificate(self.scratch)
        port = closed_port()
        refusal = (
            "txhub: no console: the console on {} would be reachable from other machines: name a certificate and "
            'a key ("WebCertificate", "WebKey") or pass --web-insecure\n'
        )
        cases = [
            # (web, settings, extra arguments, what standard error says)
            (f"0.0.0.0:{port}", "", [], refusal.format("0.0.0.0")),
            (f"[::]:{port}", "", [], refusal.format("::")),
            (f"192.0.2.1:{port}", "", [], refusal.format("192.0.2.1")),
            # With the flag the door is passed; this address is no machine's here.
            (f"192.0.2.1:{port}", "", ["--web-insecure"],
             f"txhub: no console: cannot listen on http://192.0.2.1:{port}/ (in use, or not this machine's): "
             f"Failed to bind to port {port}: Cannot assign requested address\n"),
            (f"192.0.2.1:{port}", f"[Settings]\r\nWebCertificate={cert}\r\nWebKey={key}\r\n", [],
             f"txhub: no console: cannot listen on https://192.0.2.1:{port}/ (in use, or not this machine's): "
             f"Failed to bind to port {port}: Cannot assign requested address\n"),
            (f"127.0.0.1:{port}", f"[Settings]\r\nWebCertificate={cert}\r\nWebKey={self.scratch / 'none.key'}\r\n",
             [], f"txhub: no console: cannot read {self.scratch / 'none.key'}\n"),
        ]  # fmt: skip
        for n, (web, settings, extra, said) in enumerate(cases):
            with self.subTest(web=web, extra=extra, settings=bool(settings)):
                hub = Hub(self.scratch / str(n), settings=settings)
                code, err = hub.run_once(["--headless", "--home", str(hub.home), "--web", web, *extra])
                self.assertEqual(code, 1, err)
                self.assertEqual(err, said)
                with self.assertRaises(OSError):
                    socket.create_connection(("127.0.0.1", port), timeout=2).close()


if __name__ == "__main__":
    result = unittest.main(verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
