#!/usr/bin/env python3
"""Writes one fuzz seed per transcript case: a VT100 header and its bytes."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent
out = root / "corpus" / "fuzz_video"
out.mkdir(parents=True, exist_ok=True)
escapes = {"e": b"\x1b", "b": b"\b", "r": b"\r", "n": b"\n", "t": b"\t", "s": b" ",
           "\\": b"\\", '"': b'"'}


def unescape(text):
    data, i = bytearray(), 0
    while i < len(text):
        if text[i] != "\\":
            data += text[i].encode()
            i += 1
        elif text[i + 1] == "x":
            data.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            data += escapes[text[i + 1]]
            i += 2
    return bytes(data)


count = 0
for path in sorted((root.parent / "transcripts").glob("*.txt")):
    if path.name == "CMakeLists.txt":
        continue
    case = None
    for line in path.read_text().splitlines() + ["=== end"]:
        if line.startswith("=== "):
            if case:
                name = re.sub(r"[^a-z0-9]+", "_", f"{path.stem}_{case[0]}".lower())
                (out / name).write_bytes(b"\x00\x00\x07" + case[1])
                count += 1
            case = [line[4:], b""]
        elif line.startswith("in ") and case:
            case[1] += unescape(line[3:])
print(f"{count} seeds in {out}", file=sys.stderr)
