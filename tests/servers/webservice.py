#!/usr/bin/env python3
"""A stand-in for the game's web service and for the Facebook endpoints, on 127.0.0.1 only.

The web service (under /ws/) unscrambles and checks every signed request (HMAC-SHA-256 keyed
with the device id), keeps sessions, scores, news and friends, and signs login replies with a
2048-bit RSA key made for this run. The Facebook side serves the token endpoint (/fb/token?state=)
from grants the test sets, and the Graph (/graph/) with its error replies.

Driven through stdin and stdout, one JSON line each way:
  ready {"port": P, "seed": S, "publicKey": "...", "tlsPort": T, "ca": file}   printed once at
        start; with --tls, T serves the same over TLS with a certificate for 127.0.0.1 from a CA
        made for the run (the HTTP stand-in's)
  {"cmd": "log"}          -> log [ {method, path, query, body, signed, map, hmac}, ... ]
  {"cmd": "reset"}        -> ok     forgets the log and the scripts, keeps the sessions
  {"cmd": "login", "modes": [...]}   -> ok   how the next login replies are signed (one each):
        correct, whitespace, wrong_nonce, no_nonce, bad_payload, bad_signature, no_dot, list,
        short_signature, no_token, no_name
  {"cmd": "script", "path": "/ws/news", "status": 500, "body": "...", "delay": s}  -> ok   the next answer
        on that path (a queue per path)
  {"cmd": "data", "news": [...], "leaderboard": [...], "friends": [...], "profile": {...}} -> ok
  {"cmd": "grant", "state": s, "token": t, "expiry": ms}   -> ok   one token fetch for a state
  {"cmd": "revoke", "token": t}                           -> ok   the Graph refuses it from now on
  {"cmd": "sign", "hex": "..."}   -> signed <hex of the reply body for that JSON text (hex)>
End of input stops the server.
"""

import base64
import hashlib
import hmac
import http.server
import json
import re
import secrets
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import standin  # the HTTP stand-in: its threaded server over plain or TLS sockets, its CA

PARAM = "q"
NONCE = "nonce"
TOKEN = "token"
DEVICE = "device"
SHA256_PREFIX = bytes.fromhex("3031300d060960864801650304020105000420")

LOCK = threading.Lock()
STATE = {"log": [], "scripts": {}, "modes": [], "sessions": {}, "scores": {}, "grants": {},
         "revoked": set(), "posts": [], "data": {"news": [], "leaderboard": None, "friends": [],
                                                 "profile": {"id": "1001", "name": "Ann Example",
                                                             "first_name": "Ann"}}}


def b64u(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def unb64u(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def scramble(seed, data):
    w, z = seed & 0xFFFF, seed >> 16
    out = bytearray(data)
    for i in range(0, len(out), 4):
        word = ((z << 16) + w) & 0xFFFFFFFF
        for k in range(min(4, len(out) - i)):
            out[i + k] ^= (word >> (8 * k)) & 0xFF
        z = (36969 * (z & 0xFFFF) + (z >> 16)) & 0xFFFFFFFF
        w = (18000 * (w & 0xFFFF) + (w >> 16)) & 0xFFFFFFFF
    return bytes(out)


def make_key():
    pem = subprocess.run(["openssl", "genrsa", "2048"], check=True, capture_output=True).stdout
    text = subprocess.run(["openssl", "rsa", "-noout", "-text"], input=pem, check=True,
                          capture_output=True).stdout.decode()

    def field(name):
        m = re.search(name + r":\s*\n((?:\s+[0-9a-f:]+\n)+)", text)
        return int(re.sub(r"[\s:]", "", m.group(1)), 16)

    return field("modulus"), field("privateExponent")


N, D = make_key()
E = 65537
K = (N.bit_length() + 7) // 8
SEED = 0
while (SEED & 0xFFFF) == 0 or (SEED >> 16) == 0:
    SEED = secrets.randbits(32)


def public_key_text():
    def twos(x):
        return b64u(x.to_bytes(x.bit_length() // 8 + 1, "big"))
    return twos(N) + "." + twos(E)


def rsa_sign(q):
    em = b"\x00\x01" + b"\xff" * (K - 3 - len(SHA256_PREFIX) - 32) + b"\x00" + SHA256_PREFIX
    em += hashlib.sha256(q).digest()
    return pow(int.from_bytes(em, "big"), D, N).to_bytes(K, "big")


def signed_body(obj, mode="correct"):
    text = json.dumps(obj, ensure_ascii=True) if mode != "list" else json.dumps([obj])
    q = scramble(SEED, text.encode())
    sig = rsa_sign(q)
    if mode == "bad_payload":
        q = bytes([q[0] ^ 1]) + q[1:]
    if mode == "bad_signature":
        sig = sig[:-1] + bytes([sig[-1] ^ 1])
    if mode == "short_signature":
        sig = sig[:-1]
    if mode == "no_dot":
        return b64u(q) + b64u(sig)
    body = b64u(q) + "." + b64u(sig) + "\n"
    return "  \r\n" + body + "\r\n " if mode == "whitespace" else body


def decode_signed(signed):
    """The request map and whether its HMAC holds; (None, False) when it does not decode."""
    try:
        p_text, mac_text = signed.split(".", 1)
        p = unb64u(p_text)
        mac = unb64u(mac_text)
        raw = scramble(SEED, p).decode("utf-8", "surrogatepass")
        text = raw.encode("utf-16", "surrogatepass").decode("utf-16")  # re-pair CESU-8 halves
        params = json.loads(text)
    except (ValueError, UnicodeError):
        return None, False, None
    if not isinstance(params, dict):
        return None, False, None
    return params, mac, p


def mac_holds(device, p, mac):
    key = bytes(ord(c) & 0xFF for c in device)
    return hmac.compare_digest(hmac.new(key, p, hashlib.sha256).digest(), mac)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def reply(self, status, body, kind="application/json"):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("latin-1") if length else ""
        form = urllib.parse.parse_qs(body if self.command == "POST" else url.query, keep_blank_values=True)
        entry = {"method": self.command, "path": url.path, "query": url.query, "body": body,
                 "form": {k: v[-1] for k, v in form.items()}}
        with LOCK:
            STATE["log"].append(entry)
            queue = STATE["scripts"].get(url.path)
            scripted = queue.pop(0) if queue else None
        if url.path.startswith("/ws/"):
            self.web_service(url.path[4:], entry)
        if scripted:
            time.sleep(float(scripted.get("delay", 0)))
            return self.reply(int(scripted.get("status", 200)), scripted.get("body", ""))
        if url.path.startswith("/ws/"):
            return self.reply(*entry.pop("answer"))
        if url.path == "/fb/token":
            return self.token(urllib.parse.parse_qs(url.query).get("state", [""])[0])
        if url.path.startswith("/graph/"):
            return self.graph(url.path[7:], entry)
        return self.reply(404, "{}")

    # The web service: entry gets the decoded request and the answer.
    def web_service(self, route, entry):
        signed = entry["form"].get(PARAM)
        params, mac, p = decode_signed(signed) if signed else (None, False, None)
        entry["signed"] = signed
        entry["map"] = params
        if params is None or not isinstance(params.get(NONCE), str):
            entry["hmac"] = False
            entry["answer"] = (400, "{}")
            return
        with LOCK:
            session = STATE["sessions"].get(params.get(TOKEN))
        if route != "login" and session is None:
            entry["hmac"] = None
            entry["answer"] = (401, "{}")
            return
        device = params.get(DEVICE) if route == "login" else session["device"]
        entry["hmac"] = isinstance(device, str) and mac_holds(device, p, mac)
        if not entry["hmac"]:
            entry["answer"] = (403, "{}")
            return
        if route == "login":
            entry["answer"] = (200, self.login(params))
            return
        entry["answer"] = self.session_route(route, self.command, params, session)

    def login(self, params):
        with LOCK:
            mode = STATE["modes"].pop(0) if STATE["modes"] else "correct"
            token = secrets.token_urlsafe(24)
            user = "u%d" % (len(STATE["sessions"]) + 1)
            STATE["sessions"][token] = {"device": params[DEVICE], "user": user, "name": "Player " + user}
        reply = {NONCE: params[NONCE], TOKEN: token, "id": user, "name": "Player " + user, "title": "Novice"}
        if mode == "wrong_nonce":
            reply[NONCE] = "0" + params[NONCE]
        if mode == "no_nonce":
            del reply[NONCE]
        if mode == "no_token":
            del reply[TOKEN]
        if mode == "no_name":
            del reply["name"]
        return signed_body(reply, mode)

    def session_route(self, route, method, params, session):
        data = STATE["data"]
        if route == "profile" and method == "POST":
            with LOCK:
                if "name" in params:
                    session["name"] = params["name"]
                if "fbid" in params:
                    session["fbid"] = params["fbid"]
            return 200, "{}"
        if route == "scores" and method == "POST":
            board, score = int(params.get("board", "0")), int(params["value"])
            with LOCK:
                best = STATE["scores"].setdefault(board, {})
                best[session["user"]] = max(best.get(session["user"], 0), score)
            return 200, "{}"
        if route == "scores":
            if data["leaderboard"] is not None:
                return 200, json.dumps(data["leaderboard"])
            board, count = int(params.get("board", "0")), int(params.get("count", "10"))
            with LOCK:
                rows = sorted(STATE["scores"].get(board, {}).items(), key=lambda r: -r[1])[:count]
                names = {s["user"]: s["name"] for s in STATE["sessions"].values()}
            return 200, json.dumps([{"me": int(u == session["user"]), "age": 60, "rank": i + 1, "score": s,
                                     "name": names.get(u)} for i, (u, s) in enumerate(rows)])
        if route == "news":
            return 200, json.dumps(data["news"])
        if route == "friends":
            return 200, json.dumps(data["friends"])
        return 404, "{}"

    def token(self, state):
        with LOCK:
            grant = STATE["grants"].pop(state, None)
        if grant is None:
            return self.reply(200, "{}")
        return self.reply(200, json.dumps({"access_token": grant["token"], "expires": grant["expiry"]}))

    def graph(self, path, entry):
        form = entry["form"]
        with LOCK:
            revoked = form.get("access_token") in STATE["revoked"]
        if form.get("format") != "json" or not form.get("access_token") or revoked:
            return self.reply(400, json.dumps({"error": {"type": "OAuthException", "message": "token refused"}}))
        if path == "me":
            return self.reply(200, json.dumps(STATE["data"]["profile"]))
        if path.endswith("/feed") and self.command == "POST":
            with LOCK:
                STATE["posts"].append(form)
            return self.reply(200, json.dumps({"id": "post%d" % len(STATE["posts"])}))
        return self.reply(404, json.dumps({"error": {"type": "GraphMethodException", "message": "no route"}}))


def control(out):
    for line in sys.stdin:
        cmd = json.loads(line)
        kind = cmd.get("cmd")
        answer = "ok"
        with LOCK:
            if kind == "log":
                answer = "log " + json.dumps(STATE["log"])
            elif kind == "reset":
                STATE["log"] = []
                STATE["scripts"] = {}
                STATE["modes"] = []
            elif kind == "login":
                STATE["modes"] = list(cmd["modes"])
            elif kind == "script" or (kind is None and "path" in cmd):
                STATE["scripts"].setdefault(cmd["path"], []).append(cmd)
            elif kind == "data":
                for k in ("news", "leaderboard", "friends", "profile"):
                    if k in cmd:
                        STATE["data"][k] = cmd[k]
            elif kind == "grant":
                STATE["grants"][cmd["state"]] = {"token": cmd["token"], "expiry": cmd.get("expiry", 0)}
            elif kind == "revoke":
                STATE["revoked"].add(cmd["token"])
            elif kind == "sign":
                answer = "signed " + signed_body(json.loads(bytes.fromhex(cmd["hex"]))).encode().hex()
            else:
                answer = "unknown"
        out.write(answer + "\n")
        out.flush()


def main():
    servers = [standin.Server(None, Handler)]
    ready = {"port": servers[0].server_address[1], "seed": SEED, "publicKey": public_key_text()}
    folder = None
    if "--tls" in sys.argv[1:]:
        folder = tempfile.TemporaryDirectory()
        ca, contexts = standin.make_certificates(folder.name)
        servers.append(standin.Server(contexts["local"], Handler))
        ready.update({"tlsPort": servers[1].server_address[1], "ca": ca})
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdout.write("ready " + json.dumps(ready) + "\n")
    sys.stdout.flush()
    control(sys.stdout)
    for server in servers:
        server.shutdown()


if __name__ == "__main__":
    main()
