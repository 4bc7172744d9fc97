# Crafted HTTP responses for the client-service tests: binds 127.0.0.1 on a free port, prints
# the port on its first line and serves until killed.
import base64
import http.server
import sys
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body=b"", headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        if self.command != "HEAD" or not any(n == "Content-Length" for n, _ in headers):
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        route = getattr(self, "route_" + url.path.strip("/").replace("/", "_"), None)
        if route is None:
            self.reply(404, b"no such path")
        else:
            route(query, body)

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = handle_any

    # The request as received: request line, header lines in order, empty line, body.
    def route_echo(self, query, body):
        lines = [self.requestline] + ["%s: %s" % item for item in self.headers.items()]
        text = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body
        self.reply(200, text, [("X-Request-Line", self.requestline)])

    def route_redirect(self, query, body):
        self.reply(int(query.get("code", "302")), b"body of the redirect",
                   [("Location", query.get("to", "/echo"))])

    def route_cookies_set(self, query, body):
        self.reply(200, b"set", [("Set-Cookie", v) for v in query.get("v", "").split("!")])

    def route_cookies_show(self, query, body):
        self.reply(200, self.headers.get("Cookie", "").encode("latin-1"))

    def route_auth(self, query, body):
        expected = "Basic " + base64.b64encode(b"user:secret").decode()
        if self.headers.get("Authorization") == expected:
            self.reply(200, b"welcome")
        else:
            self.reply(401, b"who are you", [("WWW-Authenticate", 'Basic realm="t"')])

    # A body delivered in chunked pieces: bytes i % 251 for i below `size`.
    def route_pieces(self, query, body):
        size = int(query.get("size", "300000"))
        data = bytes(i % 251 for i in range(size))
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for start in range(0, size, 70000):
            piece = data[start:start + 70000]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.flush()
            time.sleep(0.01)
        self.wfile.write(b"0\r\n\r\n")

    # Headers at once, then a large body one byte every 50 ms.
    def route_slow(self, query, body):
        self.send_response(200)
        self.send_header("Content-Length", "100000000")
        self.end_headers()
        self.wfile.flush()
        try:
            while True:
                time.sleep(0.05)
                self.wfile.write(b"x")
                self.wfile.flush()
        except OSError:
            pass

    # A body that stops half-way: the connection closes before Content-Length is reached.
    def route_truncated(self, query, body):
        self.send_response(200)
        self.send_header("Content-Length", "1000")
        self.end_headers()
        self.wfile.write(b"y" * 400)
        self.wfile.flush()
        self.close_connection = True


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
