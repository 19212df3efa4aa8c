"""A small HTTP/1.1 server on loopback for the HTTP client tests.

Prints its port, then serves until killed. Connections are kept alive;
every response names its connection in X-Connection, so a test can tell
whether requests shared one. Sockets time out, so a silent client cannot
leave this process behind.
"""
import http.server
import itertools
import sys

TIMEOUT = 10
LENGTH_BODY = bytes((i * 7) % 251 for i in range(5000))
CHUNKS = [b"first chunk|", b"x" * 3000, b"|last"]
connection_ids = itertools.count(1)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = TIMEOUT

    def setup(self):
        super().setup()
        self.connection_id = next(connection_ids)

    def log_message(self, format, *args):
        pass

    def _head(self, code, headers):
        self.send_response(code)
        self.send_header("X-Connection", str(self.connection_id))
        self.send_header("X-Method", self.command)
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()

    def _answer(self, with_body):
        if self.path == "/length":
            self._head(200, [("Content-Length", str(len(LENGTH_BODY)))])
            if with_body:
                self.wfile.write(LENGTH_BODY)
        elif self.path == "/chunked":
            self._head(200, [("Transfer-Encoding", "chunked")])
            if with_body:
                for chunk in CHUNKS:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                self.wfile.write(b"0\r\n\r\n")
        elif self.path == "/redirect":
            self._head(302, [("Location", "/length"), ("Content-Length", "0")])
        else:
            self._head(404, [("Content-Length", "0")])

    def do_GET(self):
        self._answer(True)

    def do_HEAD(self):
        self._answer(False)


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
server.timeout = TIMEOUT
print(server.server_address[1], flush=True)
server.serve_forever()
