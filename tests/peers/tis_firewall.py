#!/usr/bin/python3
"""A small TIS-style telnet gateway for tests.

Listens on 127.0.0.1, greets each client and asks for the target with the
"tn-gw-> " prompt. "c HOST [PORT]", "connect HOST [PORT]" or "telnet HOST
[PORT]" connects to HOST (loopback only) at PORT or at --target-port, says
"Connected to HOST." and from then on relays bytes both ways unchanged.

usage: tis_firewall.py --port LISTEN --target-port PORT
"""
import argparse
import select
import socket

from loopback import serve_forever

PROMPT = b"tn-gw-> "
LOOPBACK = {"127.0.0.1", "localhost"}


def read_line(conn):
    """One command line; telnet commands from the client are dropped."""
    line = bytearray()
    while True:
        b = conn.recv(1)
        if not b:
            return None
        c = b[0]
        if c == 255:  # IAC: skip the command and its option byte
            verb = conn.recv(1)
            if verb and verb[0] in (251, 252, 253, 254):
                conn.recv(1)
            continue
        if c in (10, 13):
            if line:
                return line.decode("latin-1")
            continue
        if c != 0:
            line.append(c)


def relay(a, b):
    sockets = [a, b]
    while True:
        readable, _, _ = select.select(sockets, [], [])
        for s in readable:
            data = s.recv(4096)
            if not data:
                return
            (b if s is a else a).sendall(data)


def serve(conn, target_port):
    try:
        session(conn, target_port)
    except OSError:
        pass  # the client or the server went away
    finally:
        conn.close()


def session(conn, target_port):
    conn.sendall(b"TIS test gateway ready\r\n" + PROMPT)
    while True:
        line = read_line(conn)
        if line is None:
            return
        words = line.split()
        if words and words[0].lower() in ("quit", "exit"):
            conn.sendall(b"Bye.\r\n")
            return
        if len(words) < 2 or words[0].lower() not in ("c", "connect", "telnet"):
            conn.sendall(b"Unknown command\r\n" + PROMPT)
            continue
        host = words[1]
        port = int(words[2]) if len(words) > 2 and words[2].isdigit() else target_port
        if host.lower() not in LOOPBACK:
            conn.sendall(b"Not permitted: " + host.encode("latin-1") + b"\r\n" + PROMPT)
            continue
        conn.sendall(b"Trying %s port %d...\r\n" % (host.encode("latin-1"), port))
        try:
            upstream = socket.create_connection(("127.0.0.1", port), timeout=10)
        except OSError as e:
            conn.sendall(b"Connect failed: %s\r\n" % str(e).encode() + PROMPT)
            continue
        upstream.settimeout(None)
        conn.sendall(b"Connected to %s.\r\n" % host.encode("latin-1"))
        with upstream:
            relay(conn, upstream)
        return


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--target-port", type=int, required=True)
    args = p.parse_args()
    serve_forever(args.port, lambda conn: serve(conn, args.target_port), threaded=True)


if __name__ == "__main__":
    main()
