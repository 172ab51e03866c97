#!/usr/bin/python3
"""A small HTTP proxy in front of the test's CalDAV server that makes one kind of fault.

  fault_proxy.py UPSTREAM_PORT PORT_FILE MODE

MODE is one of
  none                      pass everything on
  drop-every:N              every Nth request: close the connection without an answer
  drop:METHOD               every request of that method: close without an answer
  delay:SECONDS             wait that long before each answer
  status:METHOD:CODE        answer CODE to every request of that method, passing nothing on
  status:METHOD:CODE:once   the same, once per path (the retry or the next request passes)
  garbage:METHOD            answer 207 with text that is not XML
  garbage-ical              pass REPORT on, but spoil the iCalendar data in its answer
The port it listens on (127.0.0.1) is written to PORT_FILE once it listens.
"""
import http.client
import http.server
import sys
import threading
import time

UPSTREAM = int(sys.argv[1])
MODE = sys.argv[3].split(":")
lock = threading.Lock()
count = [0]
seen = set()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, code, body=b"", ctype="text/plain"):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with lock:
            count[0] += 1
            n = count[0]
            first = (self.command, self.path) not in seen
            seen.add((self.command, self.path))
        kind = MODE[0]
        if (kind == "drop-every" and n % int(MODE[1]) == 0) or (kind == "drop" and self.command == MODE[1]):
            self.close_connection = True
            self.connection.close()
            return
        if kind == "delay":
            time.sleep(float(MODE[1]))
        if kind == "status" and self.command == MODE[1] and (len(MODE) < 4 or first):
            return self.answer(int(MODE[2]))
        if kind == "garbage" and self.command == MODE[1]:
            return self.answer(207, b"<?xml version='1.0'?><d:multistatus xmlns:d='DAV:'><d:response>&garbage;",
                               "application/xml")
        conn = http.client.HTTPConnection("127.0.0.1", UPSTREAM, timeout=60)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection", "content-length", "accept-encoding")}
        conn.request(self.command, self.path, body=body, headers=headers)
        r = conn.getresponse()
        data = r.read()
        if kind == "garbage-ical" and self.command == "REPORT":
            data = data.replace(b"BEGIN:VCALENDAR", b"BEGIN:VKAPUT")
        self.send_response(r.status)
        for k, v in r.getheaders():
            if k.lower() not in ("content-length", "connection", "transfer-encoding", "server", "date"):
                self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        conn.close()

    do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = do_MKCALENDAR = do_OPTIONS = handle_any


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
