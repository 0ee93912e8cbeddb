#!/usr/bin/env python3
"""Checks docs/CODE-MAP.md against the tree: every source file of the
program's folders is named under its folder's section, and every name there
exists. Prints what is off and exits 1."""
import glob
import os
import re
import sys

ROOTS = ["platform", "video", "statbar", "libs", "app", "helpers", "setup", "fonts"]
EXTS = (".h", ".cpp", ".py")

def sources(top):
    found = set()
    for root in ROOTS:
        for dirpath, _, files in os.walk(os.path.join(top, root)):
            for name in files:
                if name.endswith(EXTS):
                    found.add(os.path.relpath(os.path.join(dirpath, name), top))
    return found

def listed(top):
    names, section = {}, None
    for line in open(os.path.join(top, "docs", "CODE-MAP.md"), encoding="utf-8"):
        if line.startswith("## "):
            section = line[3:].strip().rstrip("/")
            continue
        if not line.startswith("- "):
            continue
        head = line.split(" — ")[0]
        for i, item in enumerate(re.findall(r"`([^`]+)`", head)):
            # Later names on a line may drop the folder of the first.
            path = item if "/" in item or i == 0 else os.path.join(os.path.dirname(first), item)
            if i == 0:
                first = path
            names[path] = section
    return names

def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    have, named = sources(top), listed(top)
    problems = [f"not in the code map: {p}" for p in sorted(have - set(named))]
    problems += [f"in the code map but gone: {p}" for p in sorted(named)
                 if not glob.glob(os.path.join(top, p))]
    for path, section in sorted(named.items()):
        if path in have and os.path.dirname(path) != section:
            problems.append(f"{path} is listed under {section}/")
    for p in problems:
        print(p)
    return 1 if problems else 0

if __name__ == "__main__":
    sys.exit(main())
