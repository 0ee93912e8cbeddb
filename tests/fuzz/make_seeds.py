#!/usr/bin/env python3
"""Writes one fuzz seed per transcript case: a header naming the case's
emulation (args -e, VT100 otherwise) and its bytes."""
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


# Header byte 0 indexes this list in video_fuzz.cpp.
fuzz_emulations = [11, 1, 2, 3, 4, 5, 10, 12, 13, 14, 15, 16]


def header(args):
    words = args.split()
    emulation = 11
    if "-e" in words and words.index("-e") + 1 < len(words):
        emulation = int(words[words.index("-e") + 1])
    pick = fuzz_emulations.index(emulation) if emulation in fuzz_emulations else 0
    return bytes([pick, 0, 7])


count = 0
for path in sorted((root.parent / "transcripts").glob("*.txt")):
    if path.name == "CMakeLists.txt":
        continue
    case = None
    for line in path.read_text().splitlines() + ["=== end"]:
        if line.startswith("=== "):
            if case:
                name = re.sub(r"[^a-z0-9]+", "_", f"{path.stem}_{case[0]}".lower())
                (out / name).write_bytes(header(case[2]) + case[1])
                count += 1
            case = [line[4:], b"", ""]
        elif line.startswith("in ") and case:
            case[1] += unescape(line[3:])
        elif line.startswith("args ") and case:
            case[2] = line[5:]
print(f"{count} seeds in {out}", file=sys.stderr)
