"""An HTTP/1.1 server on loopback for the HTTPRequest node tests.

Prints its port, then serves until killed. Paths:
  /plain            200 with "hello"
  /r301, /r302      a redirect to /plain
  /chain/N          N redirects in a row, then /plain
  /gzip, /deflate   "compressed body " * 50, encoded
  /chunked          a chunked body
  /big              2000 bytes with their length announced
  /lie              announces 100 bytes, sends 10 and closes
  /echo             answers with the request's method and Authorization
  /cross            a redirect to the same server under the name "localhost"
"""
import gzip
import http.server
import sys
import zlib

TIMEOUT = 10
TEXT = b"compressed body " * 50


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = TIMEOUT

    def log_message(self, format, *args):
        pass

    def _send(self, code, body=b"", headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _answer(self):
        path = self.path
        if path == "/plain":
            self._send(200, b"hello")
        elif path == "/r301":
            self._send(301, headers=[("Location", "/plain")])
        elif path == "/r302":
            self._send(302, headers=[("Location", "/plain")])
        elif path.startswith("/chain/"):
            left = int(path.split("/")[2])
            target = "/plain" if left <= 1 else "/chain/%d" % (left - 1)
            self._send(302, headers=[("Location", target)])
        elif path == "/gzip":
            self._send(200, gzip.compress(TEXT), [("Content-Encoding", "GZIP")])
        elif path == "/deflate":
            self._send(200, zlib.compress(TEXT), [("Content-Encoding", "deflate")])
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for part in (b"first|", b"x" * 3000, b"|last"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/big":
            self._send(200, b"b" * 2000)
        elif path == "/lie":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
        elif path == "/echo":
            auth = self.headers.get("Authorization", "none")
            self._send(200, ("%s %s" % (self.command, auth)).encode())
        elif path == "/cross":
            port = self.server.server_address[1]
            self._send(302, headers=[("Location", "http://localhost:%d/echo" % port)])
        else:
            self._send(404)

    def do_GET(self):
        self._answer()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.rfile.read(length)
        self._answer()

    def do_HEAD(self):
        self._answer()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that hangs up early (cancel, size limit) is expected.
        pass


server = Server(("127.0.0.1", 0), Handler)
server.timeout = TIMEOUT
print(server.server_address[1], flush=True)
server.serve_forever()
