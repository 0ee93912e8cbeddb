#!/usr/bin/python3
"""A bad line between two pseudo-terminals, for tests:

  lossy_line.py --a DIR/ttyX --b DIR/ttyY [--drop N] [--flip N] [--seed S]

Copies bytes both ways; on average one byte in N (--drop) goes missing and
one in N (--flip) has a bit changed. The same seed gives the same damage
for the same bytes. Runs until killed or one end hangs up."""
import argparse
import os
import random
import select
import termios
import tty


def open_raw(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    try:
        tty.setraw(fd)
    except termios.error:
        pass
    return fd


def damage(data, rng, drop, flip):
    out = bytearray()
    for b in data:
        if drop and rng.randrange(drop) == 0:
            continue
        if flip and rng.randrange(flip) == 0:
            b ^= 1 << rng.randrange(8)
        out.append(b)
    return bytes(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--a", required=True)
    ap.add_argument("--b", required=True)
    ap.add_argument("--drop", type=int, default=10000)
    ap.add_argument("--flip", type=int, default=10000)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    a, b = open_raw(args.a), open_raw(args.b)
    other = {a: b, b: a}
    while True:
        ready, _, _ = select.select([a, b], [], [])
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                return
            if not data:
                return
            os.write(other[fd], damage(data, rng, args.drop, args.flip))


if __name__ == "__main__":
    main()
