#!/usr/bin/env python3
"""HTTP server of the HTTP suites: every response is crafted byte for byte on the socket.

One process listens on several ports of 127.0.0.1, all chosen free by the system:
  http            plain HTTP
  tls_good        TLS, certificate for DNS:localhost signed by the test CA
  tls_wrong_name  TLS, certificate for DNS:wrong.example signed by the test CA
  tls_expired     TLS, certificate for DNS:localhost that expired in 2020
  tls_unknown_ca  TLS, certificate for DNS:localhost signed by a CA nobody trusts
  reset           accepts a connection and resets it at once
and writes {"name": port, ...} to the file named by --ports-file once every port listens.

Each connection carries one request and is closed after the answer ("Connection: close"), so no
client reuses a connection (and with it an earlier certificate decision) across requests.

Endpoints (query values that hold arbitrary bytes are hexadecimal, so that no client rewrites
them while it canonicalises the URL):
  /echo                     body = the request as received: request line, headers, body
  /cookies/two              Set-Cookie "a=1; path=/" and Set-Cookie "b=2"
  /cookies/set?name=N&value=V   a session cookie N=V for path /
  /cookies/echo             body = the Cookie header received (empty when none)
  /redirect?code=C&to=HEX   status C with Location = the decoded HEX
  /chain?codes=301.302      one hop per code, each Location relative ("/chain?codes=302"), then
                            the request of the last hop echoed
  /rel/start                302 with the relative Location "target" (-> /rel/target, an echo)
  /craft?...                status=N, ct=HEX (Content-Type), ce=HEX (Content-Encoding),
                            date=HEX or date=none, loc=HEX, cookie=HEX (repeatable),
                            compress=gzip|zlib|raw (applied to the body), chunked=1,
                            nolength=1 (no Content-Length, body ends at close), body=HEX
  /chunked                  chunked body "hello, chunked world" without Content-Length
  /date/FORM                a Date header in one of the forms of DATE_FORMS, or none
  /auth?user=U&pass=P       401 with a Basic challenge unless the request carries U:P
  /slow?ms=N                the answer after N milliseconds
  /truncated?sent=N&length=M    Content-Length M, N body bytes, then the connection ends
  /drip?length=N&ms=M       Content-Length N, then 100 body bytes every M milliseconds
  /large?mb=N               N MiB of body with Content-Length (the client may leave early)
  /status?code=N            status N with a short body
  /hostile?kind=K           broken and hostile answers: longheader (one 100 KB header line),
                            headers (5 000 header lines), cookies (10 000 Set-Cookie lines, or n=N),
                            endless (no length, a body that never ends), cut_headers (the
                            connection ends inside the header block), reset_body (a reset after
                            5 000 of 100 000 body bytes), loop&n=N (302 to loop&n=N+1, body
                            "hop N"), length&value=V (Content-Length V as given, body "hello"),
                            bomb (1 GiB of "a" gzip-coded, about 1 MB on the wire)
  /raw?bytes=HEX            the decoded HEX sent as it stands as the whole answer (status line,
                            headers, body), then the connection ends: malformed responses
  /paced?gaps=G1.G2...      Content-Length = number of gaps + 1; one body byte at once, then one
                            more after each gap of Gi milliseconds (a live transfer with pauses)
Ports tls_garbage and tls_cut answer a ClientHello with a handshake record of garbage bytes and
with a record cut off after its first bytes.
"""

import argparse
import base64
import email.utils
import gzip
import json
import os
import socket
import socketserver
import ssl
import struct
import sys
import threading
import time
import urllib.parse
import zlib

REASONS = {
    200: "OK", 204: "No Content", 301: "Moved Permanently", 302: "Found", 303: "See Other",
    304: "Not Modified", 307: "Temporary Redirect", 308: "Permanent Redirect",
    400: "Bad Request", 401: "Unauthorized", 403: "Forbidden", 404: "Not Found",
    500: "Internal Server Error", 503: "Service Unavailable",
}

# The Date forms the server-time commands are tested against.
DATE_FORMS = {
    "rfc1123": "Tue, 15 Nov 1994 08:12:31 GMT",
    "jun": "Wed, 04 Jun 2008 10:20:30 GMT",
    "jul": "Sat, 19 Jul 2014 23:59:58 GMT",
    "sep": "Mon, 01 Sep 2003 00:00:01 GMT",
    "long_month": "Sun, 06 November 1994 08:49:37 GMT",
    "rfc850": "Sunday, 06-Nov-94 08:49:37 GMT",
    "asctime": "Sun Nov  6 08:49:37 1994",
    "no_zone": "Tue, 15 Nov 1994 08:12:31",
    "bad_month": "Tue, 15 Foo 1994 08:12:31 GMT",
    "after_2038": "Fri, 01 Jan 2100 00:00:00 GMT",
    "none": None,
}


class Request:
    def __init__(self, raw, method, target, version, headers, body):
        self.raw = raw            # every byte received for this request
        self.method = method
        self.target = target
        self.version = version
        self.headers = headers    # list of (lower-case name, value) as text
        self.body = body
        parts = urllib.parse.urlsplit(target)
        self.path = parts.path
        self.query = urllib.parse.parse_qs(parts.query, keep_blank_values=True)

    def header(self, name):
        for key, value in self.headers:
            if key == name:
                return value
        return None

    def arg(self, name, default=None):
        values = self.query.get(name)
        return values[0] if values else default

    def hex_arg(self, name, default=None):
        value = self.arg(name)
        return default if value is None else bytes.fromhex(value)


class Response:
    def __init__(self, status=200, body=b"", content_type="text/plain"):
        self.status = status
        self.headers = []         # (name, value) as bytes, sent in order
        self.body = body
        self.date = email.utils.formatdate(usegmt=True).encode()
        self.content_type = content_type.encode() if content_type else None
        self.chunks = None        # a list of chunks: chunked transfer coding
        self.send_length = True
        self.delay = 0.0
        self.truncate_at = None   # reset the connection after this many body bytes
        self.stream_length = None # a generated body of this many bytes
        self.drip_length = None   # a body sent slowly, 100 bytes at a time
        self.drip_interval = 0.1
        self.raw = None           # bytes sent as they are instead of a response
        self.endless = False      # a body without length that never ends
        self.paced = None         # pauses in seconds between single body bytes

    def add(self, name, value):
        self.headers.append((name.encode() if isinstance(name, str) else name,
                             value.encode() if isinstance(value, str) else value))


def handle_echo(req):
    return Response(200, b"" if req.method == "HEAD" else req.raw, "application/octet-stream")


def handle_cookies(req):
    if req.path == "/cookies/two":
        r = Response(200, b"two cookies")
        r.add("Set-Cookie", "a=1; path=/")
        r.add("Set-Cookie", "b=2")
        return r
    if req.path == "/cookies/set":
        r = Response(200, b"set")
        r.add("Set-Cookie", "%s=%s; path=/" % (req.arg("name", "c"), req.arg("value", "1")))
        return r
    if req.path == "/cookies/echo":
        return Response(200, (req.header("cookie") or "").encode())
    return Response(404, b"no such cookie endpoint")


def handle_redirect(req):
    r = Response(int(req.arg("code", "302")), b"moved")
    r.add("Location", req.hex_arg("to", b"/echo"))
    return r


def handle_chain(req):
    codes = [c for c in req.arg("codes", "").split(".") if c]
    if not codes:
        return handle_echo(req)
    r = Response(int(codes[0]), b"hop")
    r.add("Location", "/chain?codes=" + ".".join(codes[1:]))
    return r


def handle_rel(req):
    if req.path == "/rel/start":
        r = Response(302, b"relative")
        r.add("Location", "target")
        return r
    return handle_echo(req)


def compress(body, how):
    if how == "gzip":
        return gzip.compress(body, mtime=0)
    if how == "zlib":
        return zlib.compress(body)
    if how == "raw":
        c = zlib.compressobj(wbits=-15)
        return c.compress(body) + c.flush()
    return body


def handle_craft(req):
    body = compress(req.hex_arg("body", b""), req.arg("compress", "none"))
    r = Response(int(req.arg("status", "200")), body, None)
    ct = req.hex_arg("ct")
    if ct is not None:
        r.content_type = ct
    ce = req.hex_arg("ce")
    if ce is not None:
        r.add("Content-Encoding", ce)
    date = req.arg("date")
    if date == "none":
        r.date = None
    elif date is not None:
        r.date = bytes.fromhex(date)
    loc = req.hex_arg("loc")
    if loc is not None:
        r.add("Location", loc)
    for cookie in req.query.get("cookie", []):
        r.add("Set-Cookie", bytes.fromhex(cookie))
    if req.arg("chunked") == "1":
        r.chunks = [body[i:i + 7] for i in range(0, len(body), 7)]
    if req.arg("nolength") == "1":
        r.send_length = False
    return r


def handle_chunked(req):
    r = Response(200)
    r.chunks = [b"hello, ", b"chunked ", b"world"]
    return r


def handle_date(req):
    form = req.path[len("/date/"):]
    if form not in DATE_FORMS:
        return Response(404, b"no such date form")
    r = Response(200, b"date " + form.encode())
    value = DATE_FORMS[form]
    r.date = value.encode() if value is not None else None
    return r


def handle_auth(req):
    user, password = req.arg("user", "user"), req.arg("pass", "pass")
    expected = "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
    if req.header("authorization") == expected:
        return Response(200, ("hello " + user).encode())
    r = Response(401, b"denied")
    r.add("WWW-Authenticate", 'Basic realm="priskhttp %s"' % user)
    return r


def handle_slow(req):
    ms = int(req.arg("ms", "1000"))
    r = Response(200, ("slow %d" % ms).encode())
    r.delay = ms / 1000.0
    return r


def pattern(n):
    return bytes(i % 251 for i in range(n))


def handle_truncated(req):
    sent = int(req.arg("sent", "5000"))
    r = Response(200, pattern(sent), "application/octet-stream")
    r.add("Content-Length", req.arg("length", "100000"))
    r.send_length = False
    r.truncate_at = sent
    return r


def handle_drip(req):
    r = Response(200, b"", "application/octet-stream")
    r.drip_length = int(req.arg("length", "1000000"))
    r.drip_interval = int(req.arg("ms", "100")) / 1000.0
    return r


def handle_large(req):
    r = Response(200, b"", "application/octet-stream")
    r.stream_length = int(req.arg("mb", "64")) << 20
    return r


def handle_raw(req):
    r = Response()
    r.raw = req.hex_arg("bytes", b"")
    return r


def handle_paced(req):
    r = Response(200, b"", "application/octet-stream")
    r.paced = [int(g) / 1000.0 for g in req.arg("gaps", "").split(".") if g]
    return r


def handle_status(req):
    code = int(req.arg("code", "200"))
    return Response(code, ("status %d" % code).encode())


_BOMB = []


def gzip_bomb():
    """1 GiB of "a" gzip-coded, built from one flushed 1 MiB block repeated (made once)."""
    if not _BOMB:
        zeros = b"a" * (1 << 20)
        c = zlib.compressobj(9, zlib.DEFLATED, -15)
        block = c.compress(zeros) + c.flush(zlib.Z_FULL_FLUSH)
        again = c.compress(zeros) + c.flush(zlib.Z_FULL_FLUSH)
        assert block == again
        crc = 0
        for _ in range(1024):
            crc = zlib.crc32(zeros, crc)
        tail = c.flush(zlib.Z_FINISH)
        _BOMB.append(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff" + block * 1024 + tail +
                     struct.pack("<II", crc, (1 << 30) & 0xFFFFFFFF))
    return _BOMB[0]


def handle_hostile(req):
    kind = req.arg("kind", "")
    r = Response(200, b"hostile " + kind.encode())
    if kind == "longheader":
        r.add("X-Long", "a" * 102400)
    elif kind == "headers":
        for i in range(5000):
            r.add("X-Header-%d" % i, "value %d" % i)
    elif kind == "cookies":
        for i in range(int(req.arg("n", "10000"))):
            r.add("Set-Cookie", "c%d=%d; path=/" % (i, i))
    elif kind == "endless":
        r.endless = True
    elif kind == "cut_headers":
        r.raw = b"HTTP/1.1 200 OK\r\nContent-Type: text/pl"
    elif kind == "reset_body":
        r.raw = (b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + pattern(5000), "reset")
    elif kind == "loop":
        n = int(req.arg("n", "0"))
        r = Response(302, b"hop %d" % n)
        r.add("Location", "/hostile?kind=loop&n=%d" % (n + 1))
    elif kind == "length":
        r.raw = (b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                 req.arg("value", "0").encode() + b"\r\nConnection: close\r\n\r\nhello")
    elif kind == "bomb":
        r = Response(200, gzip_bomb(), "text/plain")
        r.add("Content-Encoding", "gzip")
    return r


ROUTES = [("/hostile", handle_hostile),
    ("/echo", handle_echo), ("/cookies/", handle_cookies), ("/redirect", handle_redirect),
    ("/chain", handle_chain), ("/rel/", handle_rel), ("/craft", handle_craft),
    ("/chunked", handle_chunked), ("/date/", handle_date), ("/auth", handle_auth),
    ("/slow", handle_slow), ("/truncated", handle_truncated), ("/drip", handle_drip),
    ("/large", handle_large), ("/raw", handle_raw), ("/paced", handle_paced),
    ("/status", handle_status),
]


def route(req):
    for prefix, handler in ROUTES:
        if req.path == prefix or (prefix.endswith("/") and req.path.startswith(prefix)) or \
                req.path.startswith(prefix + "/"):
            return handler(req)
    return Response(404, b"not found: " + req.path.encode())


def read_request(conn):
    """One request from the connection, or None when the peer sent nothing usable."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        data += chunk
        if len(data) > 1 << 20:
            return None
    head, _, rest = data.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    try:
        method, target, version = lines[0].decode("latin-1").split(" ", 2)
    except ValueError:
        return None
    headers = []
    for line in lines[1:]:
        name, _, value = line.decode("latin-1").partition(":")
        headers.append((name.strip().lower(), value.strip()))
    length = 0
    for name, value in headers:
        if name == "content-length":
            length = int(value)
    while len(rest) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        rest += chunk
    body = rest[:length]
    raw = head + b"\r\n\r\n" + body
    return Request(raw, method, target, version, headers, body)


def send_response(conn, req, r):
    if r.delay:
        time.sleep(r.delay)
    if r.raw is not None:
        raw, end = r.raw if isinstance(r.raw, tuple) else (r.raw, "close")
        conn.sendall(raw)
        if end == "reset":
            raise ConnectionResetError()
        return
    out = [b"HTTP/1.1 %d %s\r\n" % (r.status, REASONS.get(r.status, "Status").encode())]
    if r.date is not None:
        out.append(b"Date: " + r.date + b"\r\n")
    out.append(b"Server: priskhttp-crafted\r\n")
    if r.content_type is not None:
        out.append(b"Content-Type: " + r.content_type + b"\r\n")
    for name, value in r.headers:
        out.append(name + b": " + value + b"\r\n")
    no_body = r.status in (204, 304) or req.method == "HEAD"
    if r.chunks is not None:
        out.append(b"Transfer-Encoding: chunked\r\n")
    elif r.stream_length is not None:
        out.append(b"Content-Length: %d\r\n" % r.stream_length)
    elif r.drip_length is not None:
        out.append(b"Content-Length: %d\r\n" % r.drip_length)
    elif r.paced is not None:
        out.append(b"Content-Length: %d\r\n" % (len(r.paced) + 1))
    elif r.endless:
        pass
    elif r.send_length and r.status not in (204, 304):
        out.append(b"Content-Length: %d\r\n" % len(r.body))
    out.append(b"Connection: close\r\n\r\n")
    conn.sendall(b"".join(out))
    if no_body:
        return
    if r.chunks is not None:
        for chunk in r.chunks:
            conn.sendall(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        conn.sendall(b"0\r\n\r\n")
    elif r.stream_length is not None:
        block = pattern(1 << 16) * 16
        left = r.stream_length
        while left > 0:
            n = min(left, len(block))
            conn.sendall(block[:n])
            left -= n
    elif r.endless:
        block = pattern(1 << 16)
        while True:
            conn.sendall(block)
    elif r.drip_length is not None:
        left = r.drip_length
        while left > 0:
            time.sleep(r.drip_interval)
            conn.sendall(b"d" * min(100, left))
            left -= 100
    elif r.paced is not None:
        conn.sendall(b"p")
        for gap in r.paced:
            time.sleep(gap)
            conn.sendall(b"p")
    elif r.truncate_at is not None:
        # The connection then ends in an orderly way, well before Content-Length is reached.
        conn.sendall(r.body[:r.truncate_at])
    else:
        conn.sendall(r.body)


def reset(sock):
    """Closes with a TCP reset instead of an orderly end."""
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    except OSError:
        pass
    sock.close()


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        raw = self.request
        raw.settimeout(30)
        kind = self.server.kind
        if kind == "reset":
            reset(raw)
            return
        if kind in ("tls_garbage", "tls_cut"):
            # A handshake record header, then garbage where the server's flight belongs, or a
            # record that claims 16 KB and ends after 10 bytes.
            try:
                raw.recv(65536)
                if kind == "tls_garbage":
                    raw.sendall(b"\x16\x03\x03\x10\x00" + os.urandom(4096))
                else:
                    raw.sendall(b"\x16\x03\x03\x40\x00" + os.urandom(10))
                raw.shutdown(socket.SHUT_WR)
            except OSError:
                pass
            raw.close()
            return
        conn = raw
        try:
            if self.server.tls is not None:
                # The TLS socket takes the connection over; from here on only conn is used.
                conn = self.server.tls.wrap_socket(raw, server_side=True)
            req = read_request(conn)
            if req is None:
                return
            send_response(conn, req, route(req))
            # An orderly end: stop sending, then let the client finish reading and close first,
            # so that unread bytes never turn the close into a reset.
            conn.shutdown(socket.SHUT_WR)
            conn.settimeout(2)
            while conn.recv(65536):
                pass
        except ConnectionResetError:
            reset(conn)
        except (OSError, ssl.SSLError, ValueError):
            pass
        finally:
            conn.close()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def __init__(self, kind, tls):
        self.kind = kind
        self.tls = tls
        super().__init__(("127.0.0.1", 0), Handler)


def tls_context(cert_dir, name):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(cert_dir, name + ".pem"), os.path.join(cert_dir, name + ".key"))
    return ctx


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ports-file", required=True)
    parser.add_argument("--certs", help="folder made by make_certs.sh; no TLS ports without it")
    args = parser.parse_args()

    kinds = [("http", None), ("reset", None), ("tls_garbage", None), ("tls_cut", None)]
    if args.certs:
        for name in ("good", "wrong_name", "expired", "unknown_ca"):
            kinds.append(("tls_" + name, tls_context(args.certs, name)))
    servers = {}
    for kind, tls in kinds:
        servers[kind] = Server(kind, tls)
    for server in servers.values():
        threading.Thread(target=server.serve_forever, daemon=True).start()
    ports = {kind: server.server_address[1] for kind, server in servers.items()}
    tmp = args.ports_file + ".tmp"
    with open(tmp, "w") as f:
        json.dump(ports, f)
    os.replace(tmp, args.ports_file)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
