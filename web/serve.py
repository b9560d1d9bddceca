#!/usr/bin/env python3
"""Serves the browser build's site (build/web/site) over HTTP: the right types for .wasm,
.data and the manifest, the stored gzip copy of a file when the browser takes gzip, and no
caching of the page and service worker (the service worker keeps the game for offline).
Listens on 127.0.0.1 unless --host says otherwise; --port 0 takes a free port and prints it.
--isolated makes the page cross-origin isolated, which gives it a fine clock (the benchmarks'
frame times; the game itself needs none of it)."""
import argparse
import functools
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json", ".html": "text/html; charset=utf-8",
         ".png": "image/png", ".json": "application/json"}
ALWAYS_FRESH = ("sw.js", "index.html", "manifest.webmanifest")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        gz = path + ".gz"
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(gz) and os.path.isfile(path):
            with open(gz, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.cache_headers(path)
            self.end_headers()
            return _Body(body)
        return super().send_head()

    def cache_headers(self, path):
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if os.path.basename(path) in ALWAYS_FRESH:
            self.send_header("Cache-Control", "no-cache")

    isolated = False

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        if not any(h.lower().startswith(b"cache-control") for h in getattr(self, "_headers_buffer", [])):
            self.cache_headers(self.translate_path(self.path))
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("DINO_SERVE_LOG"):
            super().log_message(fmt, *args)


class _Body:
    """The bytes of a gzip copy, read by copyfile like a file."""

    def __init__(self, data):
        self._data = data

    def read(self, n=-1):
        data, self._data = (self._data, b"") if n < 0 else (self._data[:n], self._data[n:])
        return data

    def close(self):
        pass


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--root", required=True)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--isolated", action="store_true")
    args = p.parse_args()
    Handler.isolated = args.isolated
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit("serve: %s has no index.html (run scripts/web first)" % args.root)
    handler = functools.partial(Handler, directory=args.root)
    server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    host, port = server.server_address[:2]
    print("serving http://%s:%d/ (Ctrl-C stops)" % (host, port), flush=True)
    if args.host not in ("127.0.0.1", "localhost", "::1"):
        print("serve: listening on %s: every device that can reach this machine can open it" % args.host,
              file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
