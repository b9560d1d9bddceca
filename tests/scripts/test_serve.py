"""The browser build's static server (web/serve.py) on a small site: addresses, protocol,
what it refuses, gzip by the client's Accept-Encoding, and the headers of each kind of file."""
import gzip
import http.client
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "web"))
import serve  # noqa: E402

HASHED = "dinoforge.0123456789abcdef.wasm"
FILES = {"index.html": b"<!doctype html><title>page</title>", "sw.js": b"// worker\n",
         HASHED: b"\0asm" + b"\1" * 4000, "icons/icon-192.png": b"\x89PNG not really"}


def ipv6_loopback():
    try:
        with socket.socket(socket.AF_INET6) as s:
            s.bind(("::1", 0))
        return True
    except OSError:
        return False


class StaticServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = tempfile.mkdtemp(prefix="dino_serve_")
        for name, data in FILES.items():
            path = os.path.join(cls.site, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        for name in ("index.html", HASHED):
            with open(os.path.join(cls.site, name + ".gz"), "wb") as f:
                f.write(gzip.compress(FILES[name]))
        cls.procs = []
        cls.v4 = cls.start("127.0.0.1")[1]

    @classmethod
    def tearDownClass(cls):
        for p in cls.procs:
            p.send_signal(signal.SIGINT)
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
            p.stdout.close()
        shutil.rmtree(cls.site, ignore_errors=True)

    @classmethod
    def start(cls, host):
        p = subprocess.Popen([sys.executable, os.path.join(ROOT, "web", "serve.py"), "--root", cls.site,
                              "--host", host, "--port", "0"], stdout=subprocess.PIPE, text=True)
        cls.procs.append(p)
        line = p.stdout.readline()
        m = re.match(r"serving http://(\[[^\]]+\]|[0-9.]+):(\d+)/", line)
        if not m:
            raise RuntimeError("serve.py did not start: %r" % line)
        return m.group(1).strip("[]"), int(m.group(2))

    def get(self, path, address=None, method="GET", **headers):
        host, port = address or ("127.0.0.1", self.v4)
        c = http.client.HTTPConnection(host, port, timeout=10)
        try:
            c.request(method, path, headers=headers)
            r = c.getresponse()
            return r, r.read()
        finally:
            c.close()

    def test_ipv4_and_ipv6_loopback(self):
        self.assertEqual(self.get("/")[0].status, 200)
        if not ipv6_loopback():
            self.skipTest("this machine has no ::1")
        host, port = self.start("::1")
        r, body = self.get("/sw.js", (host, port))
        self.assertEqual((host, r.status, body), ("::1", 200, FILES["sw.js"]))

    def test_http_1_1_keeps_the_connection(self):
        c = http.client.HTTPConnection("127.0.0.1", self.v4, timeout=10)
        try:
            for path in ("/sw.js", "/" + HASHED, "/sw.js"):
                c.request("GET", path)
                r = c.getresponse()
                r.read()
                self.assertEqual((r.version, r.status), (11, 200), path)
        finally:
            c.close()

    def test_only_files_under_the_root(self):
        for path, status in (("/", 200), ("/index.html", 200), ("/icons/", 404), ("/icons", 404),
                             ("/icons/icon-192.png", 200), ("/../" + os.path.basename(self.site) + "/sw.js", 404),
                             ("/%2e%2e/etc/passwd", 404), ("/nothing.js", 404), ("/.hidden", 404)):
            with self.subTest(path=path):
                r, body = self.get(path)
                self.assertEqual(r.status, status)
                self.assertNotIn(b"Directory listing", body)

    def test_gzip_only_when_the_client_takes_it(self):
        for header, packed in (("gzip", True), ("deflate, gzip;q=0.5", True), ("*", True), ("GZIP", True),
                               ("gzip;q=0", False), ("gzip; q=0.000", False), ("br, *;q=0", False),
                               ("identity", False), ("gzipfoo", False), ("x-gzip", True),
                               ("gzip;q=0, *", False), ("", False)):
            with self.subTest(header=header):
                self.assertEqual(serve.accepts_gzip(header), packed)
        r, body = self.get("/" + HASHED, **{"Accept-Encoding": "gzip;q=0"})
        self.assertEqual((r.getheader("Content-Encoding"), body), (None, FILES[HASHED]))
        r, body = self.get("/" + HASHED, **{"Accept-Encoding": "gzip"})
        self.assertEqual((r.getheader("Content-Encoding"), gzip.decompress(body)), ("gzip", FILES[HASHED]))

    def test_headers_of_each_kind_of_file(self):
        for path, cache, kind in (("/", "no-cache", "text/html"), ("/sw.js", "no-cache", "text/javascript"),
                                  ("/" + HASHED, "immutable", "application/wasm"),
                                  ("/icons/icon-192.png", "no-cache", "image/png")):
            with self.subTest(path=path):
                r, _ = self.get(path, **{"Accept-Encoding": "gzip"})
                self.assertIn(cache, r.getheader("Cache-Control"))
                self.assertTrue(r.getheader("Content-Type").startswith(kind))
                self.assertEqual(r.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(r.getheader("X-Content-Type-Options"), "nosniff")
                self.assertIn("frame-ancestors 'none'", r.getheader("Content-Security-Policy"))
        self.assertIn("max-age=31536000", self.get("/" + HASHED)[0].getheader("Cache-Control"))
        # Errors carry the same protection.
        self.assertEqual(self.get("/icons/")[0].getheader("X-Content-Type-Options"), "nosniff")

    def test_a_file_the_client_has_is_not_sent_again(self):
        r, _ = self.get("/sw.js")
        r2, body = self.get("/sw.js", **{"If-None-Match": r.getheader("ETag")})
        self.assertEqual((r2.status, body), (304, b""))
        # The gzip copy is another representation with its own tag.
        r3, _ = self.get("/sw.js", **{"If-None-Match": self.get("/", **{"Accept-Encoding": "gzip"})[0].getheader("ETag")})
        self.assertEqual(r3.status, 200)
        r4, body = self.get("/" + HASHED, method="HEAD")
        self.assertEqual((r4.status, r4.getheader("Content-Length"), body), (200, str(len(FILES[HASHED])), b""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
