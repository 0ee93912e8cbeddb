#!/usr/bin/env python3
"""A Zmodem receiver on stdin/stdout that asks for a window: its ZRINIT
names a buffer of BUFSIZE bytes, so the sender must end a frame with ZCRCW
and wait for the ZACK at least every BUFSIZE bytes. Files land in OUTDIR;
more data than the buffer between two acks is written to OUTDIR/overrun.

usage: zmodem_window_rz.py BUFSIZE OUTDIR
"""
import binascii
import os
import struct
import sys
import zlib

ZDLE = 0x18
ZRINIT, ZACK, ZFILE, ZFIN, ZRPOS, ZDATA, ZEOF, ZRQINIT = 1, 3, 4, 8, 9, 10, 11, 0
ENDS = {ord("h"), ord("i"), ord("j"), ord("k")}
ZCRCW = ord("k")


class Line:
    def __init__(self):
        self.buf = b""

    def byte(self):
        while not self.buf:
            self.buf = os.read(0, 65536)
            if not self.buf:
                sys.exit(0)
        c, self.buf = self.buf[0], self.buf[1:]
        return c

    def raw(self):
        while True:
            c = self.byte()
            if c & 0x7F not in (0x11, 0x13):
                return c

    def escaped(self):
        c = self.raw()
        if c != ZDLE:
            return c, False
        c = self.raw()
        if c in ENDS:
            return c, True
        if c == ord("l"):
            return 0x7F, False
        if c == ord("m"):
            return 0xFF, False
        return c ^ 0x40, False


def send(data):
    os.write(1, data)


def hex_header(kind, fields):
    raw = bytes([kind]) + fields
    crc = binascii.crc_hqx(raw, 0)
    return b"**\x18B" + (raw + struct.pack(">H", crc)).hex().encode() + b"\r\x8a\x11"


def at(pos):
    return struct.pack("<I", pos)


def read_header(line):
    while True:
        if line.raw() != ord("*"):
            continue
        c = line.raw()
        while c == ord("*"):
            c = line.raw()
        if c != ZDLE:
            continue
        kind = line.raw()
        if kind == ord("B"):
            digits = bytes(line.raw() for _ in range(14))
            raw = bytes.fromhex(digits.decode())
            return raw[0], raw[1:5], False
        if kind in (ord("A"), ord("C")):
            n = 9 if kind == ord("C") else 7
            raw = bytes(line.escaped()[0] for _ in range(n))
            return raw[0], raw[1:5], kind == ord("C")


def read_subpacket(line, crc32):
    data = bytearray()
    while True:
        c, end = line.escaped()
        if end:
            tail = bytes(line.escaped()[0] for _ in range(4 if crc32 else 2))
            if crc32:
                good = struct.pack("<I", zlib.crc32(bytes(data) + bytes([c])) & 0xFFFFFFFF) == tail
            else:
                good = struct.pack(">H", binascii.crc_hqx(bytes(data) + bytes([c]), 0)) == tail
            if not good:
                raise SystemExit("bad CRC")
            return bytes(data), c
        data.append(c)


def main():
    bufsize, outdir = int(sys.argv[1]), sys.argv[2]
    line = Line()
    zrinit = hex_header(ZRINIT, struct.pack("<H", bufsize) + b"\x00\x23")
    send(zrinit)
    out, pos, since_ack = None, 0, 0
    while True:
        kind, fields, crc32 = read_header(line)
        if kind == ZRQINIT:
            send(zrinit)
        elif kind == ZFILE:
            data, _ = read_subpacket(line, crc32)
            name = os.path.basename(data.split(b"\0")[0].decode())
            out, pos, since_ack = open(os.path.join(outdir, name), "wb"), 0, 0
            send(hex_header(ZRPOS, at(0)))
        elif kind == ZDATA:
            while True:
                data, end = read_subpacket(line, crc32)
                out.write(data)
                pos += len(data)
                since_ack += len(data)
                if since_ack > bufsize:
                    open(os.path.join(outdir, "overrun"), "a").write("%d\n" % pos)
                if end == ZCRCW:
                    since_ack = 0
                    send(hex_header(ZACK, at(pos)))
                if end in (ZCRCW, ord("h")):
                    break
        elif kind == ZEOF:
            out.close()
            send(zrinit)
        elif kind == ZFIN:
            send(hex_header(ZFIN, at(0)))
            return


if __name__ == "__main__":
    main()
