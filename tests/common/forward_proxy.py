#!/usr/bin/python3
"""A small forward proxy on the loopback for the tests: plain http requests
passed on (the client's connection kept between them), CONNECT tunnels for
https, optional Basic authentication, and counts of what it served.

Prints "port N" on its first line once it listens. On SIGTERM it prints
"connections N", "requests N", "tunnels N", "refused N" and
"credentials-seen N" and exits. An upstream it cannot reach is answered 502,
as gateways do.

    forward_proxy.py [--auth USER:PASSWORD]
"""

import argparse
import base64
import select
import signal
import socket
import sys
import threading

IDLE_SECONDS = 30
BUFFER = 65536


class Counts:
    def __init__(self):
        self.lock = threading.Lock()
        self.values = {"connections": 0, "requests": 0, "tunnels": 0, "refused": 0,
                       "credentials-seen": 0}

    def add(self, name):
        with self.lock:
            self.values[name] += 1

    def lines(self):
        with self.lock:
            return "".join(f"{name} {value}\n" for name, value in self.values.items())


def read_head(stream):
    """The request or status line and the header lines, or None at the end."""
    first = stream.readline(BUFFER)
    if not first:
        return None
    headers = []
    for _ in range(200):
        line = stream.readline(BUFFER)
        if line in (b"\r\n", b"\n", b""):
            break
        headers.append(line.rstrip(b"\r\n").decode("latin-1"))
    return first.rstrip(b"\r\n").decode("latin-1"), headers


def header(headers, name):
    for line in headers:
        key, _, value = line.partition(":")
        if key.strip().lower() == name:
            return value.strip()
    return None


def answer(sock, status, extra="", keep=True):
    body = status.encode()
    connection = "keep-alive" if keep else "close"
    sock.sendall((f"HTTP/1.1 {status}\r\n{extra}Content-Length: {len(body)}\r\n"
                  f"Connection: {connection}\r\n\r\n").encode() + body)


def split_host_port(text, default_port):
    host, _, port = text.rpartition(":")
    if not host or not port.isdigit():
        return text, default_port
    return host.strip("[]"), int(port)


def pump(a, b):
    """Copies both ways until either side closes or all is idle too long."""
    sockets = [a, b]
    for _ in range(10000000):
        ready, _, _ = select.select(sockets, [], [], IDLE_SECONDS)
        if not ready:
            return
        for sock in ready:
            data = sock.recv(BUFFER)
            if not data:
                return
            (b if sock is a else a).sendall(data)


def tunnel(client, target):
    host, port = split_host_port(target, 443)
    try:
        upstream = socket.create_connection((host, port), timeout=10)
    except OSError:
        answer(client, "502 Bad Gateway", keep=False)
        return
    COUNTS.add("tunnels")
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    with upstream:
        pump(client, upstream)


def forward(client, method, target, headers):
    """One plain request passed on over a new upstream connection closed after
    it; the answer is given a length so that the client's connection stays."""
    rest = target.split("://", 1)[1]
    authority, slash, path = rest.partition("/")
    host, port = split_host_port(authority, 80)
    kept = [line for line in headers
            if line.split(":", 1)[0].strip().lower() not in
            ("proxy-authorization", "proxy-connection", "connection", "keep-alive")]
    request = f"{method} /{path if slash else ''} HTTP/1.1\r\n" + "".join(
        line + "\r\n" for line in kept) + "Connection: close\r\n\r\n"
    try:
        upstream = socket.create_connection((host, port), timeout=10)
    except OSError:
        answer(client, "502 Bad Gateway")
        return
    with upstream:
        upstream.settimeout(IDLE_SECONDS)
        upstream.sendall(request.encode("latin-1"))
        stream = upstream.makefile("rb")
        head = read_head(stream)
        if head is None:
            answer(client, "502 Bad Gateway")
            return
        status, answer_headers = head
        body = stream.read()
    passed = [line for line in answer_headers
              if line.split(":", 1)[0].strip().lower() not in
              ("connection", "keep-alive", "content-length", "transfer-encoding")]
    if header(answer_headers, "transfer-encoding"):
        body = dechunk(body)
    client.sendall((status + "\r\n" + "".join(line + "\r\n" for line in passed) +
                    f"Content-Length: {len(body)}\r\nConnection: keep-alive\r\n\r\n")
                   .encode("latin-1") + body)


def dechunk(data):
    body = b""
    for _ in range(100000):
        size_line, _, data = data.partition(b"\r\n")
        size = int(size_line.split(b";")[0] or b"0", 16)
        if size == 0:
            break
        body += data[:size]
        data = data[size + 2:]
    return body


def authorised(headers):
    if AUTH is None:
        return True
    given = header(headers, "proxy-authorization")
    if given is not None:
        COUNTS.add("credentials-seen")
    expected = "Basic " + base64.b64encode(AUTH.encode()).decode()
    return given == expected


def serve(client):
    COUNTS.add("connections")
    with client:
        client.settimeout(IDLE_SECONDS)
        stream = client.makefile("rb")
        try:
            for _ in range(100000):
                head = read_head(stream)
                if head is None:
                    return
                request_line, headers = head
                method, target, _ = (request_line.split(" ") + ["", ""])[:3]
                if not authorised(headers):
                    COUNTS.add("refused")
                    answer(client, "407 Proxy Authentication Required",
                           'Proxy-Authenticate: Basic realm="test"\r\n')
                    continue
                if method == "CONNECT":
                    tunnel(client, target)
                    return
                if not target.startswith("http://"):
                    answer(client, "400 Bad Request", keep=False)
                    return
                COUNTS.add("requests")
                forward(client, method, target, headers)
        except OSError:
            return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--auth")
    global AUTH
    AUTH = parser.parse_args().auth
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)

    def finish(*_):
        sys.stdout.write(COUNTS.lines())
        sys.stdout.flush()
        listener.close()
        sys.exit(0)

    signal.signal(signal.SIGTERM, finish)
    print(f"port {listener.getsockname()[1]}", flush=True)
    for _ in range(100000):
        try:
            client, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=serve, args=(client,), daemon=True).start()


AUTH = None
COUNTS = Counts()

if __name__ == "__main__":
    main()
