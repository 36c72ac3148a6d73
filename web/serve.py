#!/usr/bin/env python3
"""Serves the browser build (web/dist) over HTTP, .wasm as application/wasm, gzip-compressed for
browsers that take it (a phone on the network then loads a third of the bytes), and prints the
address.

Usage: serve.py [--dir DIR] [--host ADDR] [--port N]
  --port 0 takes a free port; the line "Crossboard: http://ADDR:PORT/" says which.
"""

import argparse
import functools
import gzip
import http.server
import io
import os
import socket
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".html": "text/html; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
}


COMPRESSED = {".wasm", ".js", ".data", ".html", ".webmanifest", ".svg", ".txt"}
_gzipped = {}  # path -> (mtime, size, bytes)


def gzipped(path):
    st = os.stat(path)
    hit = _gzipped.get(path)
    if hit and hit[0] == st.st_mtime_ns and hit[1] == st.st_size:
        return hit[2]
    with open(path, "rb") as f:
        body = gzip.compress(f.read(), 6, mtime=0)
    _gzipped[path] = (st.st_mtime_ns, st.st_size, body)
    return body


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        # translate_path keeps the request inside the served folder.
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's own address
            path = os.path.join(path, "index.html")
        takes_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if not (takes_gzip and os.path.splitext(path)[1] in COMPRESSED and os.path.isfile(path)):
            return super().send_head()
        try:
            body = gzipped(path)
        except OSError:
            return super().send_head()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return io.BytesIO(body)

    def end_headers(self):
        # A rebuilt game must never meet a cached half of the old one.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("CROSSBOARD_SERVE_LOG"):
            super().log_message(fmt, *args)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        super().__init__(address, handler)


def local_address():
    """The address other machines on the network reach this one at (no packet is sent)."""
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("10.254.254.254", 1))
            return s.getsockname()[0]
    except OSError:
        return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description="Serve the Crossboard browser build.")
    p.add_argument("--dir", default=os.path.join(here, "dist"))
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=8080)
    a = p.parse_args()
    if not os.path.isfile(os.path.join(a.dir, "index.html")):
        sys.exit(f"serve.py: {a.dir} has no index.html; build the browser version first "
                 "(bash scripts/web.sh)")
    if not 0 <= a.port <= 65535:
        sys.exit(f"serve.py: --port {a.port}: expected 0 to 65535")
    try:
        server = Server((a.host, a.port), functools.partial(Handler, directory=a.dir))
    except OSError as e:
        sys.exit(f"serve.py: cannot listen on {a.host}:{a.port}: {e.strerror or e}")
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"Crossboard: http://{shown}:{port}/", flush=True)
    if host in ("0.0.0.0", "::"):
        lan = local_address()
        where = f"http://{lan}:{port}/" if lan else "this machine's address"
        print(f"  on every network interface: open {where} on the phone or tablet", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
