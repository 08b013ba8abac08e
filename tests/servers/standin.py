#!/usr/bin/env python3
"""A stand-in HTTP server for the tests, bound to 127.0.0.1 on ephemeral ports.

It records every request and answers from a script the test sets. The test drives it through
stdin and stdout, one line each way:

  ready <plain port> <tls port> <other-name tls port> <ca file>      (printed once at start)
  {"path": "/p", "status": 200, ...}   -> ok       scripts the answers for a path (see Answer)
  {"cmd": "log"}                       -> log N, then N lines: req METHOD TARGET HEADERS BODY
                                          (each field hex-encoded; headers "Name: value" lines)
  {"cmd": "gauge"}                     -> gauge <most requests in flight at once> <in flight now>
  {"cmd": "reset"}                     -> ok       forgets the log and the gauge
An answer's body is framed by a Content-Length unless "framing" says "close" (no length: the
body ends with the connection) or "chunked" (Transfer-Encoding: chunked, one chunk per write).
End of input stops the server. With --tls, a CA is made with the openssl command line; the TLS
port presents a certificate for 127.0.0.1 and localhost, the other port one for another name.
"""

import http.server
import json
import os
import select
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

LOCK = threading.Lock()
SCRIPTS = {}
LOG = []
GAUGE = {"now": 0, "max": 0}
STALL_LIMIT_S = 20.0  # a stalled answer never outlives this


class Answer:
    def __init__(self, answer):
        self.status = int(answer.get("status", 200))
        self.body = bytes.fromhex(answer.get("body_hex", "")) + answer.get("body", "").encode()
        self.type = answer.get("type")
        self.headers = answer.get("headers", {})
        self.delay = float(answer.get("delay", 0))
        self.stall = float(answer.get("stall", 0))
        self.chunks = answer.get("chunks")
        self.gap = float(answer.get("gap", 0.05))
        self.close_early = bool(answer.get("close_early", False))
        self.huge = int(answer.get("huge", 0))
        self.framing = answer.get("framing", "length")


def hexed(data):
    return data.hex() if data else "-"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_one_request(self):
        with LOCK:
            GAUGE["now"] += 1
            GAUGE["max"] = max(GAUGE["max"], GAUGE["now"])
        self.counted = True
        try:
            super().handle_one_request()
        finally:
            self.uncount()
        self.close_connection = True

    def uncount(self):
        """Leaves the gauge, once. An answer leaves it just before the byte that completes it goes
        out: a client that starts its next request as soon as it has the whole answer must not be
        seen overlapping this one."""
        if self.counted:
            self.counted = False
            with LOCK:
                GAUGE["now"] -= 1

    def send_body(self, data, left):
        """Writes data, `left` bytes of the body being still to send; returns what is left."""
        if not data or len(data) < left:
            self.wfile.write(data)
            return left - len(data)
        self.wfile.write(data[:-1])
        self.wfile.flush()
        self.uncount()
        self.wfile.write(data[-1:])
        return 0

    def do_GET(self):
        self.answer()

    def do_POST(self):
        self.answer()

    def do_PUT(self):
        self.answer()

    def answer(self):
        length = int(self.headers.get("Content-Length", 0) or 0)
        body = self.rfile.read(length) if length > 0 else b""
        headers = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items()).encode()
        # A proxy's request names the whole URL.
        path = urllib.parse.urlsplit(self.path).path if "://" in self.path else self.path.split("?", 1)[0]
        with LOCK:
            LOG.append((self.command, self.path, headers, body))
            answer = SCRIPTS.get(path)
        a = Answer(answer if answer is not None else {"status": 404, "body": "no script"})
        if a.delay:
            time.sleep(a.delay)
        if a.stall:
            self.wait_for_close(min(a.stall, STALL_LIMIT_S))
            return
        self.send_response(a.status)
        if a.type:
            self.send_header("Content-Type", a.type)
        for k, v in a.headers.items():
            self.send_header(k, v)
        size = a.huge if a.huge else len(a.body)
        chunked = a.framing == "chunked"
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif a.framing != "close":
            self.send_header("Content-Length", str(size + (100 if a.close_early else 0)))
        self.send_header("Connection", "close")
        if size == 0 and a.framing == "length":
            self.uncount()
        self.end_headers()
        # An early close promises more than it sends: the answer never completes. Without a
        # length the answer completes with its last chunk, or with the connection's close.
        left = size + 1 if a.close_early else size
        if a.framing != "length":
            left = float("inf")

        def part(data, left):
            if chunked and data:
                data = b"%x\r\n" % len(data) + data + b"\r\n"
            return self.send_body(data, left)

        try:
            if a.huge:
                block = b"x" * 65536
                sent = 0
                while sent < a.huge:
                    n = min(len(block), a.huge - sent)
                    left = part(block[:n], left)
                    sent += n
            elif a.chunks:
                at = 0
                for n in a.chunks:
                    left = part(a.body[at:at + n], left)
                    self.wfile.flush()
                    at += n
                    time.sleep(a.gap)
                part(a.body[at:], left)
            else:
                part(a.body, left)
            if chunked:
                self.send_body(b"0\r\n\r\n", 5)
            self.wfile.flush()
        except OSError:
            pass  # the client gave up

    def wait_for_close(self, limit):
        """Sends nothing until the client closes the connection or the limit passes."""
        end = time.monotonic() + limit
        sock = self.connection
        while time.monotonic() < end:
            ready, _, _ = select.select([sock], [], [], 0.05)
            if ready:
                try:
                    if not sock.recv(4096):
                        return
                except OSError:
                    return


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def __init__(self, context=None, handler=None):
        self.context = context
        super().__init__(("127.0.0.1", 0), handler or Handler)

    def finish_request(self, request, client_address):
        # The handshake runs on the request's thread, so a slow client holds up no other.
        if self.context is not None:
            try:
                request.settimeout(10)
                request = self.context.wrap_socket(request, server_side=True)
                request.settimeout(None)
            except (OSError, ssl.SSLError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass


def openssl(*args):
    subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder):
    """A CA, and two server certificates signed by it: one for 127.0.0.1, one for another name."""
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    ca, ca_key = os.path.join(folder, "ca.pem"), os.path.join(folder, "ca.key")
    openssl("req", "-x509", *key, "-keyout", ca_key, "-out", ca, "-days", "2", "-subj", "/CN=Stand-in test CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    made = {}
    for name, alt in (("local", "IP:127.0.0.1,DNS:localhost"), ("other", "DNS:other.invalid")):
        k, csr, crt = (os.path.join(folder, name + e) for e in (".key", ".csr", ".pem"))
        ext = os.path.join(folder, name + ".ext")
        with open(ext, "w") as f:
            f.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n" % alt)
        openssl("req", *key, "-keyout", k, "-out", csr, "-subj", "/CN=" + alt.split(":")[1].split(",")[0])
        openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", crt,
                "-days", "2", "-extfile", ext)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.set_alpn_protocols(["http/1.1"])
        context.load_cert_chain(crt, k)
        made[name] = context
    return ca, made


def serve(server):
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
    return server.server_address[1]


def control(out):
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        command = json.loads(line)
        cmd = command.get("cmd")
        with LOCK:
            if cmd == "log":
                out.write("log %d\n" % len(LOG))
                for method, target, headers, body in LOG:
                    out.write("req %s %s %s %s\n" % (method, hexed(target.encode()), hexed(headers), hexed(body)))
            elif cmd == "gauge":
                out.write("gauge %d %d\n" % (GAUGE["max"], GAUGE["now"]))
            elif cmd == "reset":
                LOG.clear()
                GAUGE["max"] = GAUGE["now"]
                out.write("ok\n")
            else:
                SCRIPTS[command["path"]] = command
                out.write("ok\n")
        out.flush()


def main():
    tls = "--tls" in sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="standin-") as folder:
        ports = [serve(Server())]
        ca = "-"
        if tls:
            ca, contexts = make_certificates(folder)
            ports += [serve(Server(contexts["local"])), serve(Server(contexts["other"]))]
        else:
            ports += [0, 0]
        sys.stdout.write("ready %d %d %d %s\n" % (ports[0], ports[1], ports[2], ca))
        sys.stdout.flush()
        control(sys.stdout)


if __name__ == "__main__":
    main()
