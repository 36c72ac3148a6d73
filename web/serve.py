#!/usr/bin/env python3
"""Serves the browser build (web/dist) over HTTP to the phones and tablets of a home or classroom
network: .wasm as application/wasm, gzip-compressed for browsers that take it, with validators so
a reload costs a 304. Not for the internet: it serves the page's own files and refuses the rest.

One thread serves every connection from one event loop, so idle or slow clients cost a socket,
never a worker: each connection has a deadline (from a request's first byte), their number has a
bound (the oldest idle one, or a reader that takes nothing, makes way for a new client), one
client address may hold only so many of them and be owed only so many bytes, and part of the
slots is always left to other addresses. Pipelined requests are answered one after the other,
never by recursion. Every request gets a status (400 malformed, 404 anything but the page's
files, 405 other methods, 408 too slow, 431 headers too large, 503 too much owed to its address,
505 other versions).

Usage: serve.py [--dir DIR] [--host ADDR] [--port N] [--timeout SECONDS] [--log]
  --port 0 takes a free port; the line "Crossboard: http://ADDR:PORT/" says which.
  Quiet unless --log (or CROSSBOARD_SERVE_LOG=1): then one line per request on standard error.
  Bound to anything but the loopback, it says at start that phones on that plain address can play
  but cannot keep the game offline or install it, and where the page to publish is.
"""

import argparse
import email.utils
import errno
import gzip
import ipaddress
import os
import re
import resource
import selectors
import socket
import stat
import sys
import time

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".mp4": "video/mp4",
    ".ico": "image/x-icon",
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    ".atlas": "application/octet-stream",  # a language's glyphs
    ".mo": "application/octet-stream",     # a language's compiled catalogue
    ".words": "application/octet-stream",  # a shaped language's words
}
COMPRESSED = {".wasm", ".js", ".mjs", ".data", ".html", ".webmanifest", ".json", ".svg", ".css",
              ".txt", ".atlas", ".mo", ".words"}

MAX_HEAD = 16 * 1024          # request line and headers
MAX_HEADERS = 100
MAX_FILE = 64 << 20           # the page's files are far smaller
BACKLOG = 1024                # a burst of connections waits in the kernel, not in SYN retries
WRITE_TIMEOUT = 30.0          # a reply must make progress this often
STALLED = 2.0                 # a reply without progress this long may make way for a new client
RESERVED_FILES = 24           # descriptors kept for the listener, files and the rest
MAX_CONNECTIONS = 512
PER_ADDRESS = 32              # connections of one client address (a browser opens about six)
OWED_PER_ADDRESS = 16 << 20   # reply bytes one client address may have queued and unread
SEND_BUFFER = 128 << 10       # the kernel's share of a reply, a connection (ample for a LAN)

TOKEN = re.compile(rb"^[!#$%&'*+.^_`|~0-9A-Za-z-]+$")
VERSION = re.compile(rb"^HTTP/([0-9])\.([0-9])$")
HEAD_END = re.compile(rb"\r?\n\r?\n")
REASONS = {200: "OK", 304: "Not Modified", 400: "Bad Request", 404: "Not Found",
           405: "Method Not Allowed", 408: "Request Timeout", 431: "Request Header Fields Too Large",
           500: "Internal Server Error", 503: "Service Unavailable",
           505: "HTTP Version Not Supported"}

LOG = False


def log(line):
    if LOG:
        print(line, file=sys.stderr, flush=True)


def shown(raw, limit=80):
    """Request bytes for a log line: at most `limit` of them, control bytes escaped."""
    text = raw[:limit].decode("latin-1")
    text = "".join(c if " " <= c < "\x7f" else "\\x%02x" % ord(c) for c in text)
    return text + ("..." if len(raw) > limit else "")


class Refusal(Exception):
    def __init__(self, status, why):
        super().__init__(why)
        self.status = status


class Page:
    """The served folder: which request paths name its files, and their bytes and validators."""

    def __init__(self, folder):
        self.root = os.path.realpath(folder)
        self._cache = {}  # path -> (identity, bytes, gzip bytes or None)

    def resolve(self, target):
        """The file a request target names, or a Refusal."""
        if target.startswith(b"/"):
            path = target
        elif re.match(rb"^https?://[^/]*(/|$)", target, re.I):
            path = b"/" + target.split(b"/", 3)[3] if target.count(b"/") >= 3 else b"/"
        else:
            raise Refusal(400, "the target is not a path")
        path = path.split(b"?", 1)[0].split(b"#", 1)[0]
        decoded = bytearray()
        i = 0
        while i < len(path):
            c = path[i]
            if c == 0x25:  # %
                pair = path[i + 1:i + 3]
                if len(pair) != 2 or not re.match(rb"^[0-9A-Fa-f]{2}$", pair):
                    raise Refusal(400, "a bad %-escape")
                decoded.append(int(pair, 16))
                i += 3
            else:
                decoded.append(c)
                i += 1
        if any(b < 0x20 or b == 0x7f for b in decoded):
            raise Refusal(400, "a control byte (NUL...) in the path")
        try:
            text = decoded.decode("utf-8")
        except UnicodeDecodeError:
            raise Refusal(400, "the path is not UTF-8") from None
        parts = text.split("/")
        name = [p for p in parts[1:-1] if p] + [parts[-1] or "index.html"]
        # Nothing outside the folder, nothing hidden, no backslash tricks.
        if any(p == ".." or p.startswith(".") or "\\" in p for p in name):
            raise Refusal(404, "outside the page")
        full = os.path.join(self.root, *name)
        real = os.path.realpath(full)
        if os.path.commonpath([real, self.root]) != self.root:
            raise Refusal(404, "a link out of the folder")
        ext = os.path.splitext(real)[1].lower()
        if ext not in TYPES:
            raise Refusal(404, "not one of the page's kinds of file")
        try:
            st = os.stat(real)
        except OSError:
            raise Refusal(404, "no such file") from None
        if not stat.S_ISREG(st.st_mode) or st.st_size > MAX_FILE:
            raise Refusal(404, "not a file the page serves")
        return real, ext, st

    def content(self, real, ext, st):
        """(bytes, gzip bytes or None) of the file as it is now."""
        identity = (st.st_ino, st.st_mtime_ns, st.st_size)
        hit = self._cache.get(real)
        if hit and hit[0] == identity:
            return hit[1], hit[2]
        try:
            with open(real, "rb") as f:
                body = f.read(MAX_FILE + 1)
        except OSError:
            raise Refusal(404, "cannot be read") from None
        packed = None
        if ext in COMPRESSED:
            packed = gzip.compress(body, 6, mtime=0)
            if len(packed) >= len(body):
                packed = None
        self._cache[real] = (identity, body, packed)
        return body, packed


def quality(header, names):
    """The q value the Accept-Encoding header gives one of `names` (or "*"); None when absent."""
    star = None
    for item in header.split(","):
        fields = [f.strip() for f in item.split(";")]
        coding = fields[0].lower()
        if not coding:
            continue
        q = 1.0
        for param in fields[1:]:
            key, _, value = param.partition("=")
            if key.strip().lower() == "q":
                try:
                    q = float(value.strip())
                except ValueError:
                    q = 0.0
                if not 0.0 <= q <= 1.0:
                    q = 0.0
        if coding in names:
            return q
        if coding == "*":
            star = q
    return star


def tags(header):
    """The entity tags of an If-None-Match header, without weak prefixes; "*" stays."""
    return {t.strip().removeprefix("W/") for t in header.split(",") if t.strip()}


class Connection:
    def __init__(self, server, sock, address):
        self.server = server
        self.sock = sock
        self.address = address[0] if address else "?"
        self.inbuf = bytearray()
        self.out = []          # chunks still to send
        self.offset = 0        # into out[0]
        self.owed = 0          # bytes of out still to send
        self.close_after = False
        self.begun = False     # a request's first byte (a blank line too) is in, unanswered
        self.started = time.monotonic()   # of the request being read
        self.last = self.started          # of the last progress either way

    @property
    def writing(self):
        return bool(self.out)

    def deadline(self):
        if self.writing:
            return self.last + WRITE_TIMEOUT
        return self.started + self.server.timeout

    def evictable(self, now):
        """Idle, or writing to a client that takes nothing: it may make way for a new one."""
        return not self.writing or now - self.last >= STALLED

    # ---- reading ----
    def on_read(self):
        try:
            data = self.sock.recv(65536)
        except (BlockingIOError, InterruptedError):
            return
        except OSError:
            self.server.close(self)
            return
        if not data:
            self.server.close(self)
            return
        now = time.monotonic()
        if not self.begun and not self.writing:
            # The deadline counts from the first byte: blank lines do not hold a slot for ever.
            self.started = now
            self.begun = True
        self.last = now
        self.inbuf += data
        self.next_request()

    def next_request(self):
        """Answers the requests in the buffer in turn while each reply goes out at once; a reply
        that must wait for the client ends the loop, and on_write starts it again."""
        while not self.writing and not self.close_after and self.sock in self.server.connections:
            while self.inbuf[:1] in (b"\r", b"\n"):  # blank lines before a request
                del self.inbuf[:1]
            m = HEAD_END.search(self.inbuf, 0, MAX_HEAD + 4)
            if not m:
                if len(self.inbuf) > MAX_HEAD:
                    self.refuse(431, "the request head is over %d bytes" % MAX_HEAD, b"")
                else:
                    # Not even a method (TLS on the plain port, binary junk): say so at once.
                    method = bytes(self.inbuf.split(b" ", 1)[0][:32])
                    if method and not TOKEN.match(method):
                        self.refuse(400, "not an HTTP request", method)
                return
            head = bytes(self.inbuf[:m.start()])
            del self.inbuf[:m.end()]
            self.handle(head)
            self.started = time.monotonic()
            self.begun = bool(self.inbuf)

    def handle(self, head):
        lines = re.split(rb"\r?\n", head)
        line = lines[0]
        try:
            method, target, version, headers = self.parse(lines)
        except Refusal as r:
            self.refuse(r.status, str(r), line)
            return
        keep = self.keep_alive(version, headers)
        if method not in (b"GET", b"HEAD"):
            self.refuse(405, "only GET and HEAD", line)
            return
        if headers.get("content-length", "0").strip() not in ("", "0") or \
                "transfer-encoding" in headers:
            self.refuse(400, "a GET carries no body", line)
            return
        try:
            real, ext, st = self.server.page.resolve(target)
            body, packed = self.server.page.content(real, ext, st)
        except Refusal as r:
            self.reply(r.status, line, keep, text=REASONS[r.status] + "\n", why=str(r))
            return
        accept = headers.get("accept-encoding", "")
        use_gzip = packed is not None and (quality(accept, ("gzip", "x-gzip")) or 0) > 0
        etag = '"%x-%x-%x%s"' % (st.st_ino, st.st_mtime_ns, st.st_size, "-gz" if use_gzip else "")
        modified = email.utils.formatdate(st.st_mtime, usegmt=True)
        fields = [("Content-Type", TYPES[ext]), ("ETag", etag), ("Last-Modified", modified),
                  ("Cache-Control", "no-cache")]
        if use_gzip:
            fields.append(("Content-Encoding", "gzip"))
        if self.not_modified(headers, etag, st):
            self.reply(304, line, keep, fields=fields, body=b"", length=False)
            return
        data = packed if use_gzip else body
        if method == b"GET" and not self.server.may_owe(self.address, len(data)):
            self.refuse(503, "over %d bytes owed to this address" % OWED_PER_ADDRESS, line)
            return
        self.reply(200, line, keep, fields=fields, body=data if method == b"GET" else b"",
                   length_of=len(data))

    def parse(self, lines):
        parts = lines[0].split(b" ")
        if len(parts) != 3 or not all(parts):
            raise Refusal(400, "a malformed request line")
        method, target, version = parts
        if not TOKEN.match(method):
            raise Refusal(400, "a malformed method")
        v = VERSION.match(version)
        if not v:
            raise Refusal(400, "a malformed version")
        if v.group(1) != b"1":
            raise Refusal(505, "only HTTP/1.x")
        if any(b < 0x21 or b > 0x7e for b in target):
            raise Refusal(400, "a malformed target")
        if len(lines) - 1 > MAX_HEADERS:
            raise Refusal(431, "over %d header fields" % MAX_HEADERS)
        headers = {}
        for raw in lines[1:]:
            name, colon, value = raw.partition(b":")
            if not colon or not TOKEN.match(name):
                raise Refusal(400, "a malformed header field")
            if any((b < 0x20 and b != 0x09) or b == 0x7f for b in value):
                raise Refusal(400, "a control byte in a header field")
            key = name.decode("ascii").lower()
            text = value.strip(b" \t").decode("latin-1")
            if key in headers:
                if key in ("host", "content-length"):
                    raise Refusal(400, "a repeated %s field" % key)
                text = headers[key] + ", " + text
            headers[key] = text
        if version == b"HTTP/1.1" and "host" not in headers:
            raise Refusal(400, "an HTTP/1.1 request without Host")
        return method, target, version, headers

    @staticmethod
    def keep_alive(version, headers):
        tokens = {t.strip().lower() for t in headers.get("connection", "").split(",")}
        if version == b"HTTP/1.0":
            return "keep-alive" in tokens
        return "close" not in tokens

    @staticmethod
    def not_modified(headers, etag, st):
        if "if-none-match" in headers:
            wanted = tags(headers["if-none-match"])
            return "*" in wanted or etag in wanted
        since = headers.get("if-modified-since")
        if since:
            try:
                when = email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, IndexError, OverflowError):
                return False
            return int(st.st_mtime) <= when
        return False

    # ---- replying ----
    def refuse(self, status, why, line):
        fields = [("Allow", "GET, HEAD")] if status == 405 else []
        self.reply(status, line, False, fields=fields, text=REASONS[status] + "\n", why=why)

    def reply(self, status, line, keep, fields=(), body=None, text=None, length=True,
              length_of=None, why=""):
        if text is not None:
            body = text.encode("ascii")
            fields = list(fields) + [("Content-Type", "text/plain; charset=utf-8"),
                                     ("Cache-Control", "no-store")]
        head = ["HTTP/1.1 %d %s" % (status, REASONS[status]),
                "Date: " + email.utils.formatdate(usegmt=True)]
        head += ["%s: %s" % f for f in fields]
        if length:
            head.append("Content-Length: %d" % (length_of if length_of is not None else len(body)))
        head += ["Vary: Accept-Encoding", "X-Content-Type-Options: nosniff",
                 "Connection: " + ("keep-alive" if keep else "close")]
        if line.startswith(b"HEAD "):
            body = b""
        self.out.append(("\r\n".join(head) + "\r\n\r\n").encode("latin-1"))
        if body:
            self.out.append(body)
        self.offset = 0
        self.server.owe(self, sum(len(c) for c in self.out))
        self.close_after = not keep
        self.last = time.monotonic()
        log('%s "%s" %d%s' % (self.address, shown(line), status, (" (" + why + ")") if why else ""))
        if not self.flush():
            if self.sock in self.server.connections:
                self.server.want_write(self)
        elif self.close_after:
            self.server.close(self)

    def flush(self):
        """Sends what the socket takes; True once everything is sent."""
        while self.out:
            chunk = self.out[0]
            try:
                sent = self.sock.send(memoryview(chunk)[self.offset:self.offset + 262144])
            except (BlockingIOError, InterruptedError):
                return False
            except OSError:
                self.server.close(self)
                return False
            if sent:
                self.last = time.monotonic()
            self.offset += sent
            self.server.owe(self, -sent)
            if self.offset >= len(chunk):
                self.out.pop(0)
                self.offset = 0
        return True

    def on_write(self):
        if not self.flush():
            return
        if self.close_after:
            self.server.close(self)
            return
        self.server.want_read(self)
        self.next_request()


class Server:
    def __init__(self, host, port, page, timeout):
        self.page = page
        self.timeout = timeout
        family = socket.AF_INET6 if ":" in host else socket.AF_INET
        self.listener = socket.socket(family, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((host, port))
        self.listener.listen(BACKLOG)
        self.listener.setblocking(False)
        self.address = self.listener.getsockname()
        soft = resource.getrlimit(resource.RLIMIT_NOFILE)[0]
        if soft == resource.RLIM_INFINITY:
            soft = 65536
        self.limit = max(8, min(MAX_CONNECTIONS, soft - RESERVED_FILES))
        # Slots that one address never takes: the others always find a way in.
        self.per_address = max(1, min(PER_ADDRESS, self.limit - max(2, self.limit // 4)))
        self.by_address = {}   # address -> its connections
        self.owed = {}         # address -> reply bytes queued for it
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.listener, selectors.EVENT_READ, None)
        self.connections = {}
        self.paused_until = 0.0

    def want_read(self, c):
        self.selector.modify(c.sock, selectors.EVENT_READ, c)

    def want_write(self, c):
        self.selector.modify(c.sock, selectors.EVENT_WRITE, c)

    def owe(self, c, n):
        c.owed += n
        left = self.owed.get(c.address, 0) + n
        if left > 0:
            self.owed[c.address] = left
        else:
            self.owed.pop(c.address, None)

    def may_owe(self, address, n):
        return self.owed.get(address, 0) + n <= OWED_PER_ADDRESS

    def close(self, c):
        if self.connections.pop(c.sock, None) is None:
            return
        self.owe(c, -c.owed)
        c.out.clear()
        mine = self.by_address.get(c.address)
        if mine is not None:
            mine.discard(c)
            if not mine:
                del self.by_address[c.address]
        try:
            self.selector.unregister(c.sock)
        except (KeyError, ValueError):
            pass
        try:
            c.sock.close()
        except OSError:
            pass

    def evict_idle(self, among):
        """Closes the connection of `among` idle the longest: no reply under way, or one the
        client has taken nothing of for a while. False if there is none."""
        now = time.monotonic()
        idle = [c for c in among if c.evictable(now)]
        if not idle:
            return False
        self.close(min(idle, key=lambda c: c.last))
        return True

    def make_room(self, host):
        """A slot for a new client of `host`, taken only from addresses holding more than it
        does (so a flood never shuts a new client out, nor takes a small one's place): the one
        idle the longest, else the slowest of the address holding the most."""
        mine = len(self.by_address.get(host, ()))
        richer = [group for group in self.by_address.values() if len(group) > mine]
        if self.evict_idle([c for group in richer for c in group]):
            return True
        if not richer:
            return False
        most = max(richer, key=len)
        if len(most) <= mine + 1:
            return False
        self.close(min(most, key=lambda c: c.last))
        return True

    def accept(self):
        for _ in range(64):
            try:
                sock, address = self.listener.accept()
            except (BlockingIOError, InterruptedError):
                return
            except OSError as e:
                if e.errno in (errno.EMFILE, errno.ENFILE, errno.ENOBUFS, errno.ENOMEM):
                    # Out of descriptors: make room, or stop accepting for a moment rather
                    # than spin on a listener that stays readable.
                    if not self.make_room(None):
                        self.pause()
                        return
                    continue
                continue  # the client gave up before it was accepted
            host = address[0] if address else "?"
            mine = self.by_address.get(host, ())
            if len(mine) >= self.per_address:
                # Its own oldest makes way, never another client's.
                if not self.evict_idle(list(mine)):
                    sock.close()
                    continue
            elif len(self.connections) >= self.limit and not self.make_room(host):
                sock.close()
                continue
            sock.setblocking(False)
            try:
                # What the kernel holds for a client that does not read counts as owed too:
                # a bound of its own, in place of autotuning's megabytes a connection.
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, SEND_BUFFER)
            except OSError:
                pass
            c = Connection(self, sock, address)
            self.connections[sock] = c
            self.by_address.setdefault(c.address, set()).add(c)
            self.selector.register(sock, selectors.EVENT_READ, c)

    def pause(self):
        self.selector.unregister(self.listener)
        self.paused_until = time.monotonic() + 0.1

    def expire(self, now):
        for c in list(self.connections.values()):
            if now < c.deadline():
                continue
            if c.begun and not c.writing and not c.close_after:
                # A request begun and never finished still gets its status.
                c.inbuf.clear()
                c.begun = False
                c.reply(408, b"", False, text=REASONS[408] + "\n", why="too slow")
                c.started = now
                if c.sock in self.connections:
                    c.last = now
                continue
            self.close(c)

    def serve_forever(self):
        next_check = 0.0
        while True:
            now = time.monotonic()
            if self.paused_until and now >= self.paused_until:
                self.paused_until = 0.0
                self.selector.register(self.listener, selectors.EVENT_READ, None)
            for key, mask in self.selector.select(0.25):
                c = key.data
                try:
                    if c is None:
                        self.accept()
                    elif mask & selectors.EVENT_WRITE:
                        c.on_write()
                    elif mask & selectors.EVENT_READ:
                        c.on_read()
                except Exception as e:  # one bad connection never stops the server
                    log("%s: dropped after an internal error: %s" % (getattr(c, "address", "?"),
                                                                    shown(repr(e).encode())))
                    if c is not None:
                        self.close(c)
            now = time.monotonic()
            if now >= next_check:
                next_check = now + 0.25
                self.expire(now)

    def server_close(self):
        for c in list(self.connections.values()):
            self.close(c)
        self.listener.close()


def local_address():
    """The address other machines on the network reach this one at (no packet is sent)."""
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("10.254.254.254", 1))
            return s.getsockname()[0]
    except OSError:
        return None


# Browsers keep a service worker and an installed app only for a secure origin: https://, or the
# loopback on the device itself.
PLAIN_ADDRESS = ("  phones that open this plain http:// address can play, but cannot keep the game "
                 "offline or install it: for that, copy web/dist to an HTTPS host "
                 "(README.md, \"Put it on the web\")")


def loopback(host):
    try:
        return ipaddress.ip_address(host.split("%", 1)[0]).is_loopback
    except ValueError:
        return False


def main():
    global LOG
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description="Serve the Crossboard browser build.")
    p.add_argument("--dir", default=os.path.join(here, "dist"))
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=8080)
    p.add_argument("--timeout", type=float, default=10.0,
                   help="seconds a client has to send a request (default 10)")
    p.add_argument("--log", action="store_true", help="one line per request on standard error")
    a = p.parse_args()
    LOG = a.log or bool(os.environ.get("CROSSBOARD_SERVE_LOG"))
    if not os.path.isfile(os.path.join(a.dir, "index.html")):
        sys.exit(f"serve.py: {a.dir} has no index.html; build the browser version first "
                 "(bash scripts/web.sh)")
    if not 0 <= a.port <= 65535:
        sys.exit(f"serve.py: --port {a.port}: expected 0 to 65535")
    if not 0.1 <= a.timeout <= 3600:
        sys.exit(f"serve.py: --timeout {a.timeout}: expected 0.1 to 3600 seconds")
    try:
        server = Server(a.host, a.port, Page(a.dir), a.timeout)
    except (OSError, OverflowError) as e:
        sys.exit(f"serve.py: cannot listen on {a.host}:{a.port}: {getattr(e, 'strerror', None) or e}")
    host, port = server.address[:2]
    shown_host = f"[{host}]" if ":" in host else host
    print(f"Crossboard: http://{shown_host}:{port}/", flush=True)
    if host in ("0.0.0.0", "::"):
        lan = local_address()
        where = f"http://{lan}:{port}/" if lan else "this machine's address"
        print(f"  on every network interface: open {where} on the phone or tablet", flush=True)
        print("  (for a home or classroom network, not the internet)", flush=True)
    if not loopback(host):
        print(PLAIN_ADDRESS, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
