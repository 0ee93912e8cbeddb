#!/usr/bin/python3
"""The host side of one benchmark session.

telnetd runs this instead of a login (or a terminal runs it directly, for
the no-network floor). It reads its settings from the JSON file named like
itself plus ".json", so telnetd needs no arguments for it.

Modes:
  burst  write the stream file, then ask for a cursor position report; the
         report's arrival is the moment the terminal has taken every byte.
         Any 'k' typed meanwhile is time-stamped (input latency).
  idle   print a short banner and wait (start-up and memory).
"""
import json
import os
import sys
import termios
import threading
import time
import tty

KEY = ord("k")  # the key the driver types; never part of a report


def write_all(fd, data):
    view = memoryview(data)
    while view:
        n = os.write(fd, view)
        view = view[n:]


def save(path, result):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        json.dump(result, f)
    os.rename(tmp, path)


def read_input(state, reported):
    """Time-stamps the typed key and the end of the cursor position report."""
    in_report = False
    while True:
        try:
            chunk = os.read(0, 256)
        except OSError:
            return
        if not chunk:
            return
        now = time.time()
        for b in chunk:
            if b == 0x1B:
                in_report = True
            elif in_report and b == ord("R"):
                in_report = False
                state.setdefault("t_report", now)
                reported.set()
            elif not in_report and b == KEY:
                state.setdefault("t_key", now)


def burst(cfg, state):
    reported = threading.Event()
    threading.Thread(target=read_input, args=(state, reported), daemon=True).start()
    with open(cfg["file"], "rb") as f:
        data = f.read()
    half = len(data) // 2
    step = 65536
    state["t_start"] = time.time()
    for at in range(0, len(data), step):
        write_all(1, data[at : at + step])
        if at <= half < at + step:
            state["t_half"] = time.time()
            save(cfg["progress"], state)
    state["t_written"] = time.time()
    write_all(1, b"\x1b[6n")
    reported.wait(cfg.get("timeout", 600))
    state["bytes"] = len(data)
    save(cfg["result"], state)
    time.sleep(cfg.get("linger", 0.5))


def idle(cfg, state):
    write_all(1, b"idle session ready\r\n")
    state["t_ready"] = time.time()
    save(cfg["result"], state)
    time.sleep(cfg.get("timeout", 600))


def main():
    with open(sys.argv[0] + ".json") as f:
        cfg = json.load(f)
    state = {"pid": os.getpid()}
    if os.isatty(0):
        tty.setraw(0)  # no echo, no output processing: the files hold CR LF
        time.sleep(cfg.get("settle", 1.0))  # option negotiation, window size
        termios.tcflush(0, termios.TCIFLUSH)
    if cfg["mode"] == "burst":
        burst(cfg, state)
    else:
        idle(cfg, state)


if __name__ == "__main__":
    main()
