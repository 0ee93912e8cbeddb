#!/usr/bin/python3
"""A hostile Kermit peer on a pseudo-terminal, for tests.

  kermit_host.py --tty DIR/ttyB --play PLAY [--data TEXT]

Plays one of these against the program on the other end of the line,
always with single-character checks and normal packets unless a play says
otherwise; with --qbin it asks for the 8th bit as a prefix ("&") and stops
(status 4) when a byte with the 8th bit set comes in a data field:

  names     sends files named "../up1", "/tmp/...abs", "a/../../up2", a name
            with NUL and control bytes, ".." and a 4 KB name, each holding
            --data; then ends the batch
  damage    sends one file whose packets go out damaged first (a wrong check,
            a length field past the packet, a long-packet length of 9024 with
            nothing behind it, garbage, a lone mark) and whole on the retry
  error     sends part of a file, then an E packet
  vanish    sends part of a file, then stays silent with the line open
  rxerror   receives: takes the send-init, the file header and two data
            packets, then answers with an E packet
  window    sends with a window of 4: data packets out of order and twice
            ("two" before "one", "one" again), then "three", Z and B
  record    receives a batch and writes the data bytes as they came over the
            wire (no line-end conversion) to --out; with --window N it offers
            a sliding window and answers out of order, late and not at all

The line goes quiet once the play is over; the fixture exits after --linger
seconds (or when killed)."""
import argparse
import os
import select
import sys
import termios
import time
import tty

SOH = 1


def tochar(x):
    return chr(x + 32)


def unchar(c):
    return ord(c) - 32


def check1(text):
    s = sum(text.encode("latin-1"))
    return tochar((s + ((s & 0xC0) >> 6)) & 0x3F)


def packet(seq, kind, data):
    if len(data) + 3 <= 94:
        body = tochar(len(data) + 3) + tochar(seq & 63) + kind
    else:
        lx = len(data) + 1
        head = " " + tochar(seq & 63) + kind + tochar(lx // 95) + tochar(lx % 95)
        body = head + check1(head)
    body += data
    return (chr(SOH) + body + check1(body) + "\r").encode("latin-1")


QBIN = None  # "&" with --qbin: the 8th bit goes as a prefix, as on a 7-bit line


def init_fields():
    """maxl 94, time 1 s, no padding, CR, '#', the 8th-bit choice, check 1, no
    repeats; the capabilities follow."""
    return "~! @-#" + (QBIN or "Y") + "1 "


def encode(raw):
    out = ""
    for ch in raw:
        o = ord(ch)
        if QBIN and o >= 128:
            out += QBIN
            o -= 128
            ch = chr(o)
        if o < 32 or o == 127:
            out += "#" + chr(o ^ 64)
        elif ch == "#" or ch == QBIN:
            out += "#" + ch
        else:
            out += ch
    return out


class Line:
    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        try:
            tty.setraw(self.fd)
        except termios.error:
            pass
        self.buf = b""

    def send(self, data):
        os.write(self.fd, data)

    def read_packet(self, timeout):
        """(seq, type, data) of the next whole packet, or None on time-out."""
        end = time.time() + timeout
        while True:
            start = self.buf.find(b"\x01")
            if start >= 0 and len(self.buf) > start + 1:
                ln = self.buf[start + 1] - 32
                if ln >= 3 and len(self.buf) >= start + 2 + ln:
                    body = self.buf[start + 1:start + 2 + ln].decode("latin-1")
                    self.buf = self.buf[start + 2 + ln:]
                    return unchar(body[1]), body[2], body[3:-1]
                if ln < 3:
                    self.buf = self.buf[start + 1:]
                    continue
            left = end - time.time()
            if left <= 0:
                return None
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                chunk = os.read(self.fd, 65536)
                if not chunk:
                    return None
                self.buf += chunk


class Sender:
    """A Kermit sender with window 1 that retries on NAK or silence."""

    def __init__(self, line):
        self.line = line
        self.seq = 0

    def exchange(self, kind, data, damaged=()):
        tries = list(damaged) + [packet(self.seq, kind, data)]
        for attempt in range(12):
            self.line.send(tries[min(attempt, len(tries) - 1)])
            got = self.line.read_packet(3)
            if got is None:
                continue
            seq, reply, rdata = got
            if reply == "E":
                sys.exit(0)
            if (reply == "Y" and seq == self.seq) or (reply == "N" and seq == (self.seq + 1) % 64):
                self.seq = (self.seq + 1) % 64
                return rdata
        sys.exit(3)

    def start(self):
        self.exchange("S", init_fields() + tochar(2) + "!" + tochar(9024 // 95) + tochar(9024 % 95))

    def send_file(self, name, text):
        self.exchange("F", encode(name))
        self.exchange("D", encode(text))
        self.exchange("Z", "")


def play_names(line, args):
    s = Sender(line)
    s.start()
    names = ["../up1", "/tmp/kelvane-kermit-abs-%d" % os.getpid(), "a/../../up2",
             "nul\x00ctl\x01\x1b[2Jname", "x" * 4096]
    for name in names:
        s.send_file(name, args.data)
    # ".." as a whole name is refused with an E packet; the batch ends there.
    s.exchange("F", "..")
    s.exchange("B", "")


def play_damage(line, args):
    s = Sender(line)
    s.start()
    s.exchange("F", "damaged.txt")
    data = encode(args.data)
    good = packet(s.seq, "D", data)
    wrong_check = good[:-2] + bytes([(good[-2] - 32 + 1) % 64 + 32]) + b"\r"
    too_long = b"\x01~" + good[2:]  # a length past the end of the packet
    lenx = " " + tochar(s.seq) + "D" + tochar(94) + tochar(94)
    huge = ("\x01" + lenx + check1(lenx) + "abc").encode("latin-1")
    garbage = bytes(range(256)) + b"\x01"
    s.exchange("D", data, damaged=[wrong_check, too_long, huge + garbage])
    s.exchange("Z", "")
    s.exchange("B", "")


def play_window(line, args):
    s = Sender(line)
    s.exchange("S", init_fields() + tochar(2 | 4) + tochar(4) + tochar(9024 // 95) + tochar(9024 % 95))
    s.exchange("F", "window.txt")
    for seq, kind, data in [(3, "D", "two"), (2, "D", "one"), (2, "D", "one"), (4, "D", "three"),
                            (5, "Z", ""), (6, "B", "")]:
        line.send(packet(seq, kind, data))
        time.sleep(0.2)
    end = time.time() + 10
    while time.time() < end:
        got = line.read_packet(1)
        if got and got[1] == "Y" and got[0] == 6:
            return


def play_partial(line, args, then):
    s = Sender(line)
    s.start()
    s.exchange("F", "partial.txt")
    s.exchange("A", "1" + tochar(5) + "99999")
    s.exchange("D", encode(args.data))
    if then == "error":
        line.send(packet(s.seq, "E", "Disk full on the host"))


def decode(data):
    out = bytearray()
    i = 0
    while i < len(data):
        high = 0
        if QBIN and ord(data[i]) >= 128:
            sys.exit(4)  # an 8-bit byte on a line that asked for the prefix
        if QBIN and data[i] == QBIN and i + 1 < len(data):
            high = 128
            i += 1
        c = ord(data[i])
        if data[i] == "#" and i + 1 < len(data):
            i += 1
            c = ord(data[i])
            if 63 <= (c & 127) <= 95:
                c ^= 64
        out.append(c | high)
        i += 1
    return bytes(out)


def play_record(line, args):
    """With --window above 1 the answers go rough: the second data packet's
    answer is lost, the third is refused once, the fourth answered after
    the fifth. Data is written in packet order, each packet once (a batch
    of fewer than 60 packets)."""
    rough = args.window > 1
    pieces, held, refused = {}, None, False
    while True:
        got = line.read_packet(30)
        if got is None:
            sys.exit(3)
        seq, kind, data = got
        if kind == "S":
            line.send(packet(seq, "Y", init_fields() + tochar(4 if rough else 0) + tochar(args.window)))
            continue
        if kind == "D" and seq not in pieces:
            if rough and len(pieces) == 2 and not refused:
                refused = True  # the third: refused once
                line.send(packet(seq, "N", ""))
                continue
            pieces[seq] = decode(data)
            if rough and len(pieces) == 2:
                continue  # the second: its answer is lost
            if rough and len(pieces) == 4:
                held = seq  # the fourth: answered after the fifth
                continue
        line.send(packet(seq, "Y", ""))
        if held is not None and seq != held:
            line.send(packet(held, "Y", ""))
            held = None
        if kind == "B":
            break
    with open(args.out, "wb") as out:
        for seq in sorted(pieces):
            out.write(pieces[seq])


def play_rxerror(line, args):
    got = None
    while got is None or got[1] != "S":
        got = line.read_packet(30)
        if got is None:
            sys.exit(3)
    line.send(packet(got[0], "Y", init_fields() + tochar(0) + "!"))
    answered = 0
    while answered < 4:
        got = line.read_packet(10)
        if got is None:
            sys.exit(3)
        line.send(packet(got[0], "Y", ""))
        if got[1] in "DA":
            answered += 1
    got = line.read_packet(10)
    if got is not None:
        line.send(packet(got[0], "E", "Host says no more"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tty", required=True)
    ap.add_argument("--play", required=True,
                    choices=["names", "damage", "error", "vanish", "rxerror", "record",
                             "window"])
    ap.add_argument("--out", default="wire.bin")
    ap.add_argument("--window", type=int, default=1)
    ap.add_argument("--qbin", action="store_true")
    ap.add_argument("--data", default="hello\n")
    ap.add_argument("--linger", type=float, default=60)
    args = ap.parse_args()
    args.data = os.fsencode(args.data).decode("latin-1")  # bytes as they were given
    global QBIN
    QBIN = "&" if args.qbin else None
    line = Line(args.tty)
    if args.play == "names":
        play_names(line, args)
    elif args.play == "damage":
        play_damage(line, args)
    elif args.play in ("error", "vanish"):
        play_partial(line, args, args.play)
    elif args.play == "window":
        play_window(line, args)
    elif args.play == "record":
        play_record(line, args)
    else:
        play_rxerror(line, args)
    time.sleep(args.linger)


if __name__ == "__main__":
    main()
