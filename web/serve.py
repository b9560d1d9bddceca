#!/usr/bin/env python3
"""Serves the browser build's site (build/web/site) as a static host should: HTTP/1.1, GET
and HEAD only, no directory listings, the right types for .wasm, .data and the manifest, the
stored gzip copy of a file when the browser takes gzip, validators (ETag) and the headers of
HEADERS below. Files named by their content (name.<16 hex>.ext) never change and are kept
for a year; everything else (the page, the service worker, the manifest and icons) is
checked again on every use.

Listens on 127.0.0.1 unless --host says otherwise (an IPv6 address such as ::1 works, a name
is served on every address it has); --port 0 takes a free port; each address served is
printed as "serving http://...". --isolated makes the page cross-origin isolated, which
gives it a fine clock (the benchmarks' frame times; the game itself needs none of it)."""
import argparse
import email.utils
import hashlib
import http.server
import os
import re
import socket
import sys
import threading
import urllib.parse

TYPES = {".wasm": "application/wasm", ".js": "text/javascript; charset=utf-8",
         ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
         ".html": "text/html; charset=utf-8", ".png": "image/png", ".json": "application/json",
         ".txt": "text/plain; charset=utf-8", ".css": "text/css; charset=utf-8", ".svg": "image/svg+xml"}
CONTENT_NAMED = re.compile(r"\.[0-9a-f]{16}\.[A-Za-z0-9]+$")
IMMUTABLE = "public, max-age=31536000, immutable"
# The page runs its own inline scripts only with the hashes its build gives in a meta tag;
# WebAssembly needs 'wasm-unsafe-eval'; nothing is loaded from elsewhere, and no other site
# may frame the game.
CSP = ("default-src 'self'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; "
       "style-src 'self' 'unsafe-inline'; img-src 'self' data:; connect-src 'self'; "
       "worker-src 'self'; manifest-src 'self'; object-src 'none'; base-uri 'none'; "
       "form-action 'none'; frame-ancestors 'none'")
HEADERS = (("X-Content-Type-Options", "nosniff"), ("Content-Security-Policy", CSP))


def accepts_gzip(header):
    """Whether an Accept-Encoding value takes gzip: named with a q above 0, or not named and
    covered by a "*" above 0."""
    named = star = None
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        coding = fields[0].lower()
        if not coding:
            continue
        q = 1.0
        for param in fields[1:]:
            key, _, value = param.partition("=")
            if key.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if coding in ("gzip", "x-gzip"):
            named = q if named is None else max(named, q)
        elif coding == "*":
            star = q
    if named is not None:
        return named > 0
    return star is not None and star > 0


def cache_control(name):
    return IMMUTABLE if CONTENT_NAMED.search(name) else "no-cache"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "dinoforge-serve"
    sys_version = ""
    root = "."
    isolated = False

    def do_GET(self):
        self.serve(body=True)

    def do_HEAD(self):
        self.serve(body=False)

    def resolve(self):
        """The file a request path names, or None: under the root only, a folder only as its
        index.html, nothing hidden."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if not path.startswith("/") or "\0" in path or "\\" in path:
            return None
        parts = path.split("/")[1:]
        if any(p in ("..", ".") or p.startswith(".") for p in parts):
            return None
        if parts[-1] == "":
            parts[-1] = "index.html"
        root = os.path.realpath(self.root)
        full = os.path.realpath(os.path.join(root, *parts))
        if not full.startswith(root + os.sep) or not os.path.isfile(full):
            return None
        return full

    def serve(self, body):
        full = self.resolve()
        if full is None:
            self.send_error(404)
            return
        name = os.path.basename(full)
        gz = full + ".gz"
        packed = accepts_gzip(self.headers.get("Accept-Encoding")) and os.path.isfile(gz)
        send = gz if packed else full
        st = os.stat(send)
        tag = '"%s"' % hashlib.sha1(("%s:%d:%d" % (send, st.st_size, st.st_mtime_ns)).encode()).hexdigest()[:20]
        fresh = tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]
        self.send_response(304 if fresh else 200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        if packed:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", cache_control(name))
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        if fresh:
            self.end_headers()
            return
        self.send_header("Content-Length", str(st.st_size))
        self.end_headers()
        if body:
            with open(send, "rb") as f:
                while True:
                    chunk = f.read(64 * 1024)
                    if not chunk:
                        break
                    self.wfile.write(chunk)

    def end_headers(self):
        for key, value in HEADERS:
            self.send_header(key, value)
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("DINO_SERVE_LOG"):
            super().log_message(fmt, *args)


class Server(http.server.ThreadingHTTPServer):
    def __init__(self, family, address, handler):
        self.address_family = family
        super().__init__(address, handler, bind_and_activate=False)
        if family == socket.AF_INET6:
            # One socket per family: "::" serves IPv6 only, beside a 0.0.0.0 of its own.
            self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
        try:
            self.server_bind()
            self.server_activate()
        except OSError:
            self.server_close()
            raise


def addresses(host):
    """(family, address) for each address host names, IPv4 first."""
    found = socket.getaddrinfo(host, None, type=socket.SOCK_STREAM, flags=socket.AI_PASSIVE)
    out = []
    for family, _, _, _, sockaddr in sorted(found, key=lambda a: a[0] != socket.AF_INET):
        if family in (socket.AF_INET, socket.AF_INET6) and (family, sockaddr[0]) not in out:
            out.append((family, sockaddr[0]))
    return out


def url(family, host, port):
    return "http://%s:%d/" % ("[%s]" % host if family == socket.AF_INET6 else host, port)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--root", required=True)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--isolated", action="store_true")
    args = p.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit("serve: %s has no index.html (run scripts/web first)" % args.root)
    Handler.root, Handler.isolated = os.path.abspath(args.root), args.isolated
    try:
        found = addresses(args.host)
    except socket.gaierror as e:
        sys.exit("serve: cannot listen on %s: %s" % (args.host, e.strerror))
    servers, port = [], args.port
    try:
        for family, host in found:
            server = Server(family, (host, port), Handler)
            port = server.server_address[1]
            servers.append(server)
            print("serving %s (Ctrl-C stops)" % url(family, host, port), flush=True)
    except OSError as e:
        for server in servers:
            server.server_close()
        sys.exit("serve: cannot listen on %s port %d: %s" % (args.host, port, e.strerror))
    loopback = all(h == "::1" or h.startswith("127.") for _, h in found)
    if not loopback:
        print("serve: listening on %s: every device that can reach this machine can open it" % args.host,
              file=sys.stderr, flush=True)
    threads = [threading.Thread(target=s.serve_forever, daemon=True) for s in servers[1:]]
    for t in threads:
        t.start()
    try:
        servers[0].serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        for server in servers:
            server.server_close()


if __name__ == "__main__":
    main()
