#!/usr/bin/python3
"""A finger server for tests that a real one cannot play.

For each client in turn: reads the query line (up to LF, at most 1 KB),
appends it to the record file, then sends the answer file and closes.
With --silent it reads the query and then sends nothing until the client
goes away; with --repeat N the answer is sent N times (a flood).

usage: finger_server.py --port LISTEN --answer FILE --record FILE
                        [--silent] [--repeat N]
"""
import argparse

from loopback import serve_forever


def read_query(conn):
    line = b""
    while b"\n" not in line and len(line) < 1024:
        data = conn.recv(1024)
        if not data:
            break
        line += data
    return line


def serve(conn, args, answer):
    with conn, open(args.record, "ab") as record:
        try:
            record.write(read_query(conn))
            record.flush()
            if args.silent:
                while conn.recv(1024):
                    pass
                return
            for _ in range(args.repeat):
                conn.sendall(answer)
        except OSError:
            pass  # the client went away


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--answer", required=True)
    p.add_argument("--record", required=True)
    p.add_argument("--silent", action="store_true")
    p.add_argument("--repeat", type=int, default=1)
    args = p.parse_args()
    with open(args.answer, "rb") as f:
        answer = f.read()
    open(args.record, "ab").close()
    serve_forever(args.port, lambda conn: serve(conn, args, answer))


if __name__ == "__main__":
    main()
