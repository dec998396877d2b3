#!/usr/bin/env python3
"""A local RFC 3161 timestamp server for the release test: answers each timestamp query posted to
it with `openssl ts -reply` under the given configuration. It listens on a free port of 127.0.0.1
and writes that port's number to PORTFILE once it listens.

usage: tsa.py CONFIG PORTFILE
"""
import http.server
import os
import subprocess
import sys
import tempfile

config, portfile = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with tempfile.TemporaryDirectory() as folder:
            request, reply = os.path.join(folder, 'request'), os.path.join(folder, 'reply')
            with open(request, 'wb') as f:
                f.write(query)
            answered = subprocess.run(['openssl', 'ts', '-reply', '-config', config, '-queryfile', request,
                                       '-out', reply], capture_output=True).returncode == 0
            body = open(reply, 'rb').read() if answered else b''
        self.send_response(200 if answered else 500)
        self.send_header('Content-Type', 'application/timestamp-reply')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
with open(portfile + '.new', 'w') as f:
    f.write(str(server.server_port))
os.replace(portfile + '.new', portfile)
server.serve_forever()
