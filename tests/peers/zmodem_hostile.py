#!/usr/bin/env python3
"""A hostile Zmodem sender on stdin/stdout: it offers names that point out of
the receiver's directory, a 4 KB name, names with control bytes, then one
good file whose first frames carry an overlong subpacket, a bad CRC and a
position far away, and ends the session. It never waits for answers.

usage: zmodem_hostile.py ABSOLUTE_NAME
       zmodem_hostile.py --flood    (pads and flow-control bytes, never a header)
"""
import binascii
import os
import struct
import sys
import zlib

ZPAD, ZDLE = b"*", 0x18
ZRQINIT, ZFILE, ZFIN, ZDATA, ZEOF, ZSINIT = 0, 4, 8, 10, 11, 2
ZCRCE, ZCRCW = ord("h"), ord("k")


def escape(data):
    out = bytearray()
    for c in data:
        if c in (0x18, 0x10, 0x90, 0x11, 0x91, 0x13, 0x93):
            out += bytes([ZDLE, c ^ 0x40])
        else:
            out.append(c)
    return bytes(out)


def hex_header(kind, fields=b"\0\0\0\0"):
    raw = bytes([kind]) + fields
    crc = binascii.crc_hqx(raw, 0)
    return b"**\x18B" + (raw + struct.pack(">H", crc)).hex().encode() + b"\r\x8a\x11"


def bin32_header(kind, fields=b"\0\0\0\0"):
    raw = bytes([kind]) + fields
    crc = zlib.crc32(raw) & 0xFFFFFFFF
    return ZPAD + bytes([ZDLE]) + b"C" + escape(raw + struct.pack("<I", crc))


def subpacket(data, end, good=True):
    crc = zlib.crc32(data + bytes([end])) & 0xFFFFFFFF
    if not good:
        crc ^= 0x5A5A
    return escape(data) + bytes([ZDLE, end]) + escape(struct.pack("<I", crc))


def at(pos):
    return struct.pack("<I", pos & 0xFFFFFFFF)


def offer(name):
    return bin32_header(ZFILE, b"\0\0\0\x01") + subpacket(name + b"\0" + b"5 0 100644 0 1 5\0", ZCRCW)


def flood():
    chunk = (b"*" * 100 + b"\x11\x13" * 100 + b"**\x18") * 20
    try:
        while True:
            os.write(1, chunk)
    except OSError:
        pass


def main():
    if sys.argv[1] == "--flood":
        return flood()
    absolute = sys.argv[1].encode()
    out = bytearray(b"rz\r")
    out += hex_header(ZRQINIT)
    # An attention string far beyond any buffer.
    out += bin32_header(ZSINIT) + subpacket(b"A" * 9000, ZCRCW)
    for name in (b"../../x", absolute, b"a/../../y", b"ev\x01il", b"n" * 4096, b"/" , b""):
        out += offer(name)
    out += offer(b"good.bin")
    # Overlong: 10000 bytes with no end.
    out += bin32_header(ZDATA, at(0)) + b"Z" * 10000
    # A bad CRC.
    out += bin32_header(ZDATA, at(0)) + subpacket(b"WRONG", ZCRCE, good=False)
    # Data for a place far away: not ours.
    out += bin32_header(ZDATA, at(0x7FFFFFF0)) + subpacket(b"FAR", ZCRCE)
    out += bin32_header(ZEOF, at(0xFFFFFFFF))
    # The real thing.
    out += bin32_header(ZDATA, at(0)) + subpacket(b"hello", ZCRCE)
    out += bin32_header(ZEOF, at(5))
    out += hex_header(ZFIN) + b"OO"
    os.write(1, bytes(out))
    # Stay until the receiver is done with us.
    try:
        while os.read(0, 4096):
            pass
    except OSError:
        pass


if __name__ == "__main__":
    main()
