#!/usr/bin/env python3
"""A throwaway RFC 3161 time-stamp authority on 127.0.0.1, for the signed release's test.

time_stamp_authority.py CONFIG PORT_FILE [MODE]: answers each POSTed time-stamp query with the
reply of `openssl ts -reply -config CONFIG`, and writes the port it listens on into PORT_FILE.
MODE is how it answers: honest (the default), or other-data (a true reply, but for a query over
other bytes than those asked about). Started under faketime, it answers with an old reply.
"""
import http.server
import subprocess
import sys
import tempfile


MODE = sys.argv[3] if len(sys.argv) > 3 else "honest"


def other_query():
    """A query of the same kind over other bytes, with a nonce and the certificate asked for."""
    with tempfile.NamedTemporaryFile() as data:
        data.write(b"other bytes than the signature's")
        data.flush()
        return subprocess.run(["openssl", "ts", "-query", "-data", data.name, "-sha256", "-cert"],
                              capture_output=True, check=True).stdout


class Authority(http.server.BaseHTTPRequestHandler):
    def do_POST(self):  # noqa: N802, the name http.server asks for
        query = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if MODE == "other-data":
            query = other_query()
        with tempfile.NamedTemporaryFile() as request, tempfile.NamedTemporaryFile() as reply:
            request.write(query)
            request.flush()
            made = subprocess.run(["openssl", "ts", "-reply", "-config", sys.argv[1],
                                   "-queryfile", request.name, "-out", reply.name],
                                  capture_output=True, check=False)
            body = reply.read()
        if made.returncode != 0 or not body:
            self.send_error(500, made.stderr.decode(errors="replace"))
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Authority)
with open(sys.argv[2], "w", encoding="ascii") as port_file:
    port_file.write(str(server.server_address[1]))
server.serve_forever()
