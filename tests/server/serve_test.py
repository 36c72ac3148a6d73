#!/usr/bin/env python3
"""Hostile requests against the real page server (web/serve.py) on loopback: a table of raw
requests, each with the status and headers it must get, then idle sockets by the thousand under
an open-file limit of 1,024, silent and slow clients, a table of attacks on its slots (readers
that never read, from one address and from many, replies owed, deep pipelining, blank lines)
each run while a normal client fetches the page throughout, and what the server writes to its
log."""

import gzip
import os
import random
import resource
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE = os.path.join(ROOT, "web", "serve.py")
sys.path.insert(0, os.path.dirname(SERVE))
import serve  # noqa: E402  (the machine's own address, as the server finds it)

INDEX = b"<!doctype html><title>Crossboard</title><canvas id=canvas></canvas>\n"
SCRIPT = b"// the game\n" + b"var board = [1, 2, 3, 4];\n" * 4000  # compresses well
WASM = b"\0asm\1\0\0\0" + bytes(range(256)) * 8
DATA = random.Random(1).randbytes(4 << 20)  # a large file that gzip cannot shrink


def make_page(folder, outside):
    """The page's files, and what must never be served beside them."""
    files = {"index.html": INDEX, "crossboard.js": SCRIPT, "crossboard.wasm": WASM,
             "crossboard.data": DATA,
             "sw.js": b"self.addEventListener('fetch', () => {});\n",
             "manifest.webmanifest": b'{"name": "Crossboard"}\n', "icon-192.png": b"\x89PNG",
             ".hidden.js": b"hidden", "notes.md": b"# not the page's", "sub/inner.txt": b"inner"}
    for name, data in files.items():
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    with open(os.path.join(outside, "secret.txt"), "wb") as f:
        f.write(b"secret")
    os.symlink(os.path.join(outside, "secret.txt"), os.path.join(folder, "leak.txt"))
    os.symlink(outside, os.path.join(folder, "out"))
    os.symlink("crossboard.js", os.path.join(folder, "alias.js"))
    os.symlink("/dev/zero", os.path.join(folder, "zero.js"))
    os.mkfifo(os.path.join(folder, "fifo.txt"))
    # A folder beside it whose name begins with the page folder's: still outside.
    os.makedirs(folder + "-old", exist_ok=True)
    with open(os.path.join(folder + "-old", "old.js"), "wb") as f:
        f.write(b"old")
    os.symlink(os.path.join(folder + "-old", "old.js"), os.path.join(folder, "old.js"))


class Server:
    """serve.py on 127.0.0.1 and a free port; stopped by its own pid."""

    def __init__(self, folder, *args, nofile=None):
        def limit():
            if nofile:
                resource.setrlimit(resource.RLIMIT_NOFILE, (nofile, nofile))
        self.proc = subprocess.Popen(
            [sys.executable, SERVE, "--dir", folder, "--host", "127.0.0.1", "--port", "0", *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limit,
            env={k: v for k, v in os.environ.items() if k != "CROSSBOARD_SERVE_LOG"})
        line = self.proc.stdout.readline().decode()
        if not line.startswith("Crossboard: http://127.0.0.1:"):
            self.stop()
            raise RuntimeError("serve.py did not start: " + line + self.stderr)
        self.port = int(line.rsplit(":", 1)[1].strip().rstrip("/"))
        self.stderr = ""

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
        try:
            _, err = self.proc.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            _, err = self.proc.communicate()
        self.stderr = err.decode(errors="replace")
        return self.stderr


def read_response(sock, head_only=False):
    """(status, headers, body) of one response; body by Content-Length, else to the close."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            raise ConnectionError("closed before a complete response: %r" % data[:200])
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split(" ")[1])
    headers = {}
    for line in lines[1:]:
        k, _, v = line.partition(":")
        headers[k.strip().lower()] = v.strip()
    if head_only or status == 304:
        return status, headers, b"", rest
    if "content-length" in headers:
        n = int(headers["content-length"])
        while len(rest) < n:
            chunk = sock.recv(65536)
            if not chunk:
                break
            rest += chunk
        return status, headers, rest[:n], rest[n:]
    while True:
        chunk = sock.recv(65536)
        if not chunk:
            return status, headers, rest, b""
        rest += chunk


def exchange(port, raw, timeout=5.0):
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(raw)
        status, headers, body, _ = read_response(s, head_only=raw.startswith(b"HEAD "))
        return status, headers, body


def get(path, *headers, method="GET", version="HTTP/1.1"):
    lines = ["%s %s %s" % (method, path, version), "Host: 127.0.0.1", "Connection: close",
             *headers]
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")


def gunzip(body):
    return gzip.decompress(body)


# name, raw request, status, headers that must be as given (None: absent), check of the body
ROWS = [
    ("the page", get("/"), 200,
     {"content-type": "text/html; charset=utf-8", "vary": "Accept-Encoding",
      "x-content-type-options": "nosniff", "cache-control": "no-cache"},
     lambda b: b == INDEX),
    ("the page by name, with a query", get("/index.html?v=3"), 200, {}, lambda b: b == INDEX),
    ("HEAD: the headers alone", get("/crossboard.js", method="HEAD"), 200,
     {"content-length": str(len(SCRIPT))}, lambda b: b == b""),
    ("gzip when the client takes it", get("/crossboard.js", "Accept-Encoding: gzip, br"), 200,
     {"content-encoding": "gzip", "vary": "Accept-Encoding"}, lambda b: gunzip(b) == SCRIPT),
    ("q=0 means no gzip", get("/crossboard.js", "Accept-Encoding: gzip;q=0"), 200,
     {"content-encoding": None}, lambda b: b == SCRIPT),
    ("q=0 for gzip beats a *", get("/crossboard.js", "Accept-Encoding: gzip;q=0, *"), 200,
     {"content-encoding": None}, lambda b: b == SCRIPT),
    ("a * takes gzip", get("/crossboard.js", "Accept-Encoding: *;q=0.5"), 200,
     {"content-encoding": "gzip"}, lambda b: gunzip(b) == SCRIPT),
    ("identity only", get("/crossboard.js", "Accept-Encoding: identity"), 200,
     {"content-encoding": None}, lambda b: b == SCRIPT),
    ("a malformed q is no", get("/crossboard.js", "Accept-Encoding: gzip;q=lots"), 200,
     {"content-encoding": None}, lambda b: b == SCRIPT),
    ("wasm with its type", get("/crossboard.wasm"), 200, {"content-type": "application/wasm"},
     lambda b: b == WASM),
    ("the service worker, never cached unchecked", get("/sw.js"), 200,
     {"cache-control": "no-cache", "content-type": "text/javascript; charset=utf-8"}, None),
    ("the manifest with its type", get("/manifest.webmanifest"), 200,
     {"content-type": "application/manifest+json"}, None),
    ("a link inside the folder", get("/alias.js"), 200, {}, lambda b: b == SCRIPT),
    ("POST", get("/", method="POST"), 405, {"allow": "GET, HEAD"}, None),
    ("PUT", get("/index.html", method="PUT"), 405, {"allow": "GET, HEAD"}, None),
    ("DELETE", get("/index.html", method="DELETE"), 405, {}, None),
    ("OPTIONS *", get("*", method="OPTIONS"), 405, {}, None),
    ("an encoded NUL", get("/%00"), 400, {"x-content-type-options": "nosniff"}, None),
    ("an encoded control byte", get("/%01.js"), 400, {}, None),
    ("an encoded DEL", get("/a%7f.js"), 400, {}, None),
    ("an encoded NUL before an extension", get("/index.html%00.js"), 400, {}, None),
    ("a bad %-escape", get("/%zz"), 400, {}, None),
    ("a path that is not UTF-8", get("/%c3%28.js"), 400, {}, None),
    ("a raw control byte in the target", get("/a\x01b"), 400, {}, None),
    ("dot-dot out of the folder", get("/../../etc/passwd"), 404, {}, None),
    ("encoded dot-dot", get("/%2e%2e/%2e%2e/etc/passwd"), 404, {}, None),
    ("backslashes", get("/..%5c..%5cetc%5cpasswd"), 404, {}, None),
    ("an absolute URL out of the folder", get("http://127.0.0.1/../etc/passwd"), 404, {}, None),
    ("a link out of the folder", get("/leak.txt"), 404, {}, None),
    ("a link to a folder beside it of a like name", get("/old.js"), 404, {}, None),
    ("a file through a linked folder", get("/out/secret.txt"), 404, {}, None),
    ("a link to /dev/zero", get("/zero.js"), 404, {}, None),
    ("a FIFO is answered, not read", get("/fifo.txt"), 404, {}, None),
    ("no listing of a subfolder", get("/sub/"), 404, {}, None),
    ("no redirect to a subfolder", get("/sub"), 404, {}, None),
    ("a hidden file", get("/.hidden.js"), 404, {}, None),
    ("a file that is not one of the page's kinds", get("/notes.md"), 404, {}, None),
    ("the server itself", get("/serve.py"), 404, {}, None),
    ("a missing file", get("/nothing.js"), 404, {"etag": None}, None),
    ("garbage", b"GARBAGE\r\n\r\n", 400, {}, None),
    ("a TLS hello on the plain port", b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 400, {},
     None),
    ("HTTP/0.9", b"GET /\r\n\r\n", 400, {}, None),
    ("HTTP/2.0 in text", get("/", version="HTTP/2.0"), 505, {}, None),
    ("a malformed version", get("/", version="HTTP/x"), 400, {}, None),
    ("HTTP/1.1 without Host", b"GET / HTTP/1.1\r\n\r\n", 400, {}, None),
    ("two Host fields", get("/", "Host: other"), 400, {}, None),
    ("a header without a colon", get("/", "Broken header"), 400, {}, None),
    ("a folded header", get("/", "X-A: 1", " folded"), 400, {}, None),
    ("a GET with a body", get("/", "Content-Length: 5") + b"hello", 400, {}, None),
    ("a chunked GET", get("/", "Transfer-Encoding: chunked") + b"0\r\n\r\n", 400, {}, None),
    ("a 20 KB header", get("/", "X-Big: " + "x" * 20000), 431, {}, None),
    ("200 header fields", get("/", *["X-%d: 1" % i for i in range(200)]), 431, {}, None),
    ("a request line of 20 KB", get("/" + "a" * 20000), 431, {}, None),
]


def raise_open_files(want):
    """At least `want` open files for this process; False when the hard limit is lower."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft >= want:
        return True
    if hard != resource.RLIM_INFINITY and hard < want:
        return False
    resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
    return True


def from_address(host, port, rcvbuf=None):
    """A connection from one of loopback's many addresses (127.0.0.0/8)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.bind((host, 0))
    s.settimeout(5)
    s.connect(("127.0.0.1", port))
    return s


class Phone(threading.Thread):
    """A normal client: fetches the page and its wasm again and again until told to stop."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port = port
        self.stop = threading.Event()
        self.fetched = 0
        self.failures = []

    def run(self):
        while not self.stop.is_set():
            for path, want in (("/", INDEX), ("/crossboard.wasm", WASM)):
                try:
                    status, _, body = exchange(self.port, get(path), timeout=5)
                    if (status, body) == (200, want):
                        self.fetched += 1
                    else:
                        self.failures.append("%s: %d" % (path, status))
                except OSError as e:
                    self.failures.append("%s: %s" % (path, e))
            time.sleep(0.05)


def pipelined(path, n):
    return b"GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % path.encode() * n


# Each attack: what it does (given the server's port, a list to keep its sockets in and the time
# to stop at) and what it must see itself; a normal client fetches throughout every one of them.
def slow_readers(hosts, at_once, per_second):
    """Sockets that pipeline 60 GETs of the script with a small receive buffer and never read:
    `at_once` of them spread over the addresses, then `per_second` more."""
    def attack(port, held, until):
        def one(i):
            try:
                s = from_address(hosts[i % len(hosts)], port, rcvbuf=4096)
                s.sendall(pipelined("/crossboard.js", 60))
                held.append(s)
            except OSError:
                pass  # refused or reset: the server keeps its slots for others
        for i in range(at_once):
            one(i)
        i = at_once
        while time.monotonic() < until:
            one(i)
            i += 1
            time.sleep(1.0 / per_second)
    return attack


def one_address_holds(opened, kept):
    """One address opens idle connections past its share: its own oldest make way, and only
    `kept` stay open (the rest of the slots are for others)."""
    def attack(port, held, until):
        for _ in range(opened):
            held.append(from_address("127.0.0.2", port))
            time.sleep(0.01)  # taken in one by one
        time.sleep(0.3)
        # All at once, well inside the 2 s an idle connection is given.
        closed = 0
        for s in select.select(held, [], [], 0.2)[0]:
            try:
                closed += s.recv(1) == b""
            except OSError:
                closed += 1
        assert opened - closed == kept, "%d of %d connections stay open" % (opened - closed,
                                                                           opened)
    return attack


def owed_too_much(port, held, until):
    """One address asks for the large file on 30 connections and reads none of it: past what it
    may be owed, it is told 503."""
    for _ in range(30):
        s = from_address("127.0.0.2", port, rcvbuf=4096)
        s.sendall(pipelined("/crossboard.data", 1))
        held.append(s)
    time.sleep(max(0.0, until - time.monotonic()))
    refused = 0
    for s in held:
        try:
            refused += s.recv(12).startswith(b"HTTP/1.1 503")
        except OSError:
            pass
    assert refused > 0, "no connection of the address was refused"


def deep_pipeline(port, held, until):
    """400 requests in one go on one connection: every one is answered, in order."""
    s = from_address("127.0.0.2", port)
    held.append(s)
    s.sendall(pipelined("/sw.js", 400))
    rest = b""
    for i in range(400):
        s.settimeout(10)
        status, _, _, rest = read_buffered(s, rest)
        assert status == 200, "request %d: %d" % (i, status)


def blank_lines(port, held, until):
    """A blank line every half second, the deadline (2 s) counted from the first one: a 408 and
    the close come in time however long the lines go on."""
    s = from_address("127.0.0.2", port)
    held.append(s)
    start = time.monotonic()
    got, closed = b"", False
    while not closed and time.monotonic() - start < 8:
        if select.select([s], [], [], 0.5)[0]:
            try:
                chunk = s.recv(4096)
            except OSError:
                chunk = b""
            got += chunk
            closed = not chunk
            continue
        try:
            s.send(b"\r\n")
        except OSError:
            closed = True
    assert closed, "still held after 8 s"
    assert time.monotonic() - start < 5, "held for %.1f s" % (time.monotonic() - start)
    assert got == b"" or got.startswith(b"HTTP/1.1 408 "), got[:80]


def read_buffered(sock, rest):
    """One response whose bytes may already be in `rest`; (status, headers, body, what follows)."""
    while b"\r\n\r\n" not in rest:
        chunk = sock.recv(65536)
        if not chunk:
            raise ConnectionError("closed before a complete response")
        rest += chunk
    head, _, rest = rest.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = {k.strip().lower(): v.strip() for k, _, v in (x.partition(":") for x in lines[1:])}
    n = int(headers.get("content-length", "0"))
    while len(rest) < n:
        chunk = sock.recv(65536)
        if not chunk:
            break
        rest += chunk
    return int(lines[0].split(" ")[1]), headers, rest[:n], rest[n:]


LOOPBACKS = ["127.0.0.%d" % i for i in range(2, 42)]
SPREAD = ["127.0.%d.%d" % (i // 200 + 1, i % 200 + 2) for i in range(600)]
# name, attack, open-file limit of the server, seconds, whether the phone starts only once the
# attack is in place (else with it)
ATTACKS = [
    ("520 slow readers from one address, 25 more a second", slow_readers(["127.0.0.2"], 520, 25),
     1024, 4, False),
    ("640 slow readers from 40 addresses, 25 more a second", slow_readers(LOOPBACKS, 640, 25),
     1024, 4, False),
    # More addresses than slots, one reader each: a stalled reply (2 s) makes way like an idle
    # connection, as no address holds more than a newcomer would.
    ("600 slow readers from 600 addresses", slow_readers(SPREAD, 600, 25), 1024, 2.5, True),
    ("one address owed more than it may be", owed_too_much, 1024, 2, False),
    ("40 connections from one address: 32 stay", one_address_holds(40, 32), 1024, 1, False),
    # 48 open files: 24 slots, a quarter of them never one address's.
    ("30 connections from one address of 24 slots: 18 stay", one_address_holds(30, 18), 48, 1,
     False),
    ("400 pipelined requests on one connection", deep_pipeline, 1024, 1, False),
    ("blank lines past the request deadline", blank_lines, 1024, 1, False),
]


def start_lines(folder, host):
    """What serve.py prints at start, bound to `host` on a free port; None when it cannot bind."""
    proc = subprocess.Popen([sys.executable, SERVE, "--dir", folder, "--host", host, "--port", "0"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        first = proc.stdout.readline().decode()
        if not first.startswith("Crossboard: http://"):
            return None
        time.sleep(0.3)  # the lines after the address, if any
    finally:
        proc.terminate()
        out = proc.stdout.read()  # through the reader that holds what readline read ahead
        proc.wait(10)
    return [first.rstrip("\n")] + out.decode().splitlines()


class StartLine(unittest.TestCase):
    """Bound where phones reach it over plain HTTP, the server says what they cannot do there."""

    def test_only_an_address_off_the_loopback_gets_the_plain_address_line(self):
        folder = tempfile.mkdtemp(prefix="crossboard-serve-")
        self.addCleanup(shutil.rmtree, folder, True)
        with open(os.path.join(folder, "index.html"), "wb") as f:
            f.write(INDEX)
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            self.assertTrue("\n## Put it on the web\n" in f.read(), "the section the line points to")
        hosts = [("0.0.0.0", True), ("127.0.0.1", False), ("127.0.0.2", False), ("localhost", False),
                 ("::1", False), ("::", True), (serve.local_address(), True)]
        for host, told in hosts:
            if host is None:
                continue
            with self.subTest(host):
                lines = start_lines(folder, host)
                if lines is None:
                    self.skipTest("cannot listen on %s here" % host)
                plain = [x for x in lines if "plain http://" in x]
                self.assertEqual(len(plain), 1 if told else 0, lines)
                if told:
                    for words in ("can play", "cannot keep the game offline or install it",
                                  "web/dist", "HTTPS", '"Put it on the web"'):
                        self.assertIn(words, plain[0])


class PageServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="crossboard-serve-")
        cls.folder = os.path.join(cls.tmp, "dist")
        cls.outside = os.path.join(cls.tmp, "outside")
        os.makedirs(cls.folder)
        os.makedirs(cls.outside)
        make_page(cls.folder, cls.outside)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.server = Server(self.folder, "--timeout", "2")

    def tearDown(self):
        self.server.stop()

    def test_each_hostile_request_gets_its_status_and_headers(self):
        for name, raw, status, want, body_ok in ROWS:
            with self.subTest(name):
                got, headers, body = exchange(self.server.port, raw)
                self.assertEqual(got, status, headers)
                self.assertEqual(headers.get("x-content-type-options"), "nosniff")
                self.assertEqual(headers.get("vary"), "Accept-Encoding")
                for key, value in want.items():
                    self.assertEqual(headers.get(key), value, key)
                if status == 200:
                    self.assertTrue(headers.get("etag") and headers.get("last-modified"), headers)
                if body_ok:
                    self.assertTrue(body_ok(body), body[:100])
        self.assertTrue(self.server.alive())
        self.assertEqual(self.server.stop(), "", "quiet unless asked to log")

    def test_validators_give_a_304_for_each_representation(self):
        port = self.server.port
        for coding in ("identity", "gzip"):
            with self.subTest(coding):
                _, first, _ = exchange(port, get("/crossboard.js", "Accept-Encoding: " + coding))
                etag = first["etag"]
                status, h, body = exchange(port, get("/crossboard.js", "If-None-Match: " + etag,
                                                     "Accept-Encoding: " + coding))
                self.assertEqual((status, body), (304, b""))
                self.assertEqual((h.get("etag"), h.get("vary")), (etag, "Accept-Encoding"))
                # The other representation's tag does not match this one.
                other = "identity" if coding == "gzip" else "gzip"
                status, _, _ = exchange(port, get("/crossboard.js", "If-None-Match: " + etag,
                                                  "Accept-Encoding: " + other))
                self.assertEqual(status, 200)
                status, _, _ = exchange(port, get("/crossboard.js", "If-Modified-Since: " +
                                                  first["last-modified"]))
                self.assertEqual(status, 304)
        status, _, _ = exchange(port, get("/crossboard.js", 'If-None-Match: W/"other", *'))
        self.assertEqual(status, 304)

    def test_requests_on_one_connection_are_answered_in_order(self):
        keep = b"GET /sw.js HTTP/1.1\r\nHost: x\r\n\r\n"
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=5) as s:
            s.sendall(keep + b"GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n" + get("/"))
            a, _, _, rest = read_response(s)
            self.assertEqual(a, 200)
            # What was read past the first reply belongs to the next ones.
            data = rest
            while data.count(b"HTTP/1.1 ") < 2:
                chunk = s.recv(65536)
                if not chunk:
                    break
                data += chunk
            self.assertIn(b"HTTP/1.1 404 ", data)
            self.assertIn(b"HTTP/1.1 200 ", data[data.index(b"HTTP/1.1 404 "):])

    def test_a_silent_or_slow_client_is_let_go_after_the_timeout(self):
        port = self.server.port
        silent = socket.create_connection(("127.0.0.1", port), timeout=10)
        slow = socket.create_connection(("127.0.0.1", port), timeout=10)
        slow.sendall(b"GET /index.html HTTP/1.1\r\nHost: x\r\n")  # and never the blank line
        start = time.monotonic()
        self.assertEqual(silent.recv(100), b"", "closed without a word: it asked nothing")
        status, _, _, _ = read_response(slow)
        self.assertEqual(status, 408)
        self.assertEqual(slow.recv(100), b"")
        # A polling deadline: timeout 2 s, checked four times a second.
        self.assertLess(time.monotonic() - start, 8)
        silent.close()
        slow.close()

    def test_a_client_that_never_reads_holds_up_no_one(self):
        port = self.server.port
        hog = socket.create_connection(("127.0.0.1", port), timeout=10)
        hog.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        hog.sendall(b"GET /crossboard.js HTTP/1.1\r\nHost: x\r\n\r\n" * 200)
        status, _, body = exchange(port, get("/"), timeout=5)
        self.assertEqual((status, body), (200, INDEX))
        hog.close()

    def test_a_thousand_idle_sockets_under_1024_open_files_leave_the_page_reachable(self):
        self.server.stop()
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        want = 1100 + 64
        if soft < want:
            if hard != resource.RLIM_INFINITY and hard < want:
                self.skipTest("this test needs %d open files, the limit is %d" % (want, hard))
            resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
        self.server = Server(self.folder, "--timeout", "60", nofile=1024)
        idle = []
        try:
            for i in range(1100):
                s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                s.setblocking(False)
                s.connect_ex(("127.0.0.1", self.server.port))
                idle.append(s)
                if i % 3 == 0:  # a third start a request they never finish
                    try:
                        s.send(b"GET / HTT")
                    except OSError:
                        pass
            time.sleep(0.5)  # let the server take them in
            for attempt in range(3):
                status, _, body = exchange(self.server.port, get("/"), timeout=5)
                self.assertEqual((status, body), (200, INDEX), "attempt %d" % attempt)
            self.assertTrue(self.server.alive())
        finally:
            for s in idle:
                s.close()
        # The server is not left spinning: a normal request still goes straight through.
        status, _, _ = exchange(self.server.port, get("/sw.js"), timeout=5)
        self.assertEqual(status, 200)
        self.assertEqual(self.server.stop(), "")

    def test_each_attack_on_its_slots_leaves_the_page_reachable_throughout(self):
        self.server.stop()
        if not raise_open_files(1024 + 1200):
            self.skipTest("these attacks need more open files than the hard limit allows")
        for name, attack, nofile, seconds, late in ATTACKS:
            with self.subTest(name):
                self.server = Server(self.folder, "--timeout", "2", nofile=nofile)
                phone = Phone(self.server.port)
                if not late:
                    phone.start()
                held = []
                try:
                    attack(self.server.port, held, time.monotonic() + seconds)
                    if late:
                        phone.start()
                    time.sleep(1.0 if late else 0.5)  # fetching with the attack in place
                finally:
                    phone.stop.set()
                    phone.join(30)
                    for s in held:
                        s.close()
                self.assertEqual(phone.failures, [], "the phone was refused")
                self.assertGreater(phone.fetched, 4)
                self.assertTrue(self.server.alive())
                status, _, _ = exchange(self.server.port, get("/sw.js"), timeout=5)
                self.assertEqual(status, 200)
                self.server.stop()

    def test_the_listen_backlog_is_at_least_64(self):
        if not shutil.which("ss"):
            self.skipTest("no ss to read the backlog with")
        out = subprocess.run(["ss", "-ltnH", "sport = :%d" % self.server.port],
                             capture_output=True, text=True).stdout.split()
        self.assertGreaterEqual(int(out[2]), 64, out)

    def test_when_asked_to_log_it_writes_one_line_a_request_and_no_traceback(self):
        self.server.stop()
        self.server = Server(self.folder, "--timeout", "2", "--log")
        for raw in (get("/"), get("/%00"), get("/x" + "\x1b[31m" * 50)):
            exchange(self.server.port, raw)
        err = self.server.stop()
        lines = err.splitlines()
        self.assertEqual(len(lines), 3, err)
        self.assertNotIn("Traceback", err)
        self.assertIn('"GET / HTTP/1.1" 200', lines[0])
        self.assertIn("400", lines[1])
        self.assertNotIn("\x1b", err)
        self.assertLess(max(len(line) for line in lines), 200)


if __name__ == "__main__":
    unittest.main(verbosity=2)
