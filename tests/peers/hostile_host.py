#!/usr/bin/python3
"""A hostile telnet host for tests.

Listens on 127.0.0.1 and, for each client in turn, sends the bytes of the
play file exactly as they are (telnet commands, escape sequences, whatever
the file holds) and appends everything the client sends to the record file,
flushed as it arrives, so a test can read it while the session runs.

After the play file the connection stays open until the client closes it,
unless --close is given (then the host hangs up at once). --chunk splits
the play file into pieces of that many bytes with --pause-ms between them.

usage: hostile_host.py --port LISTEN --play FILE --record FILE
                       [--close] [--chunk N] [--pause-ms MS]
"""
import argparse
import socket
import time

from loopback import serve_forever


def play(conn, data, chunk, pause):
    if chunk <= 0:
        conn.sendall(data)
        return
    for at in range(0, len(data), chunk):
        conn.sendall(data[at:at + chunk])
        if pause > 0:
            time.sleep(pause)


def record_until_closed(conn, record):
    while True:
        data = conn.recv(65536)
        if not data:
            return
        record.write(data)
        record.flush()


def serve(conn, args, data):
    with conn, open(args.record, "ab") as record:
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            play(conn, data, args.chunk, args.pause_ms / 1000.0)
            if args.close:
                # Keep what the client sent before the hang-up.
                conn.setblocking(False)
                try:
                    record.write(conn.recv(65536))
                except OSError:
                    pass
                return
            record_until_closed(conn, record)
        except OSError:
            pass  # the client went away


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--play", required=True)
    p.add_argument("--record", required=True)
    p.add_argument("--close", action="store_true")
    p.add_argument("--chunk", type=int, default=0)
    p.add_argument("--pause-ms", type=int, default=0)
    args = p.parse_args()
    with open(args.play, "rb") as f:
        data = f.read()
    open(args.record, "ab").close()
    serve_forever(args.port, lambda conn: serve(conn, args, data))


if __name__ == "__main__":
    main()
