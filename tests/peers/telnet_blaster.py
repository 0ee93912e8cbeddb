#!/usr/bin/python3
"""A telnet host that is never the slow side of a display benchmark.

It takes one client on 127.0.0.1 (the port is printed as "port N"), says
WILL ECHO and WILL SGA (so a telnet client sends every key at once and does
not echo it itself) and DO NAWS (so the client's window size is known), and
then obeys commands on stdin, one a line:

  paint SGR          every row of the client's screen: spaces in that colour
  clear              default colours, screen erased
  burst FILE SGR     FILE written straight to the socket in large blocks,
                     then the screen painted in colour SGR (the end marker)
  echo               from now on every key is answered at once: two cells
                     at the top left, in turns magenta and default
  quit

Events go to stdout as "NAME TIME ..." (TIME from time.time()): "naws COLS
ROWS", "start", "half", "sent", "key" (a key before echo), "echoed".
"""
import os
import socket
import sys
import threading
import time

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO, SGA, NAWS = 1, 3, 31
BLOCK = 1 << 20


class Host:
    def __init__(self, conn):
        self.conn = conn
        self.send_lock = threading.Lock()
        self.out_lock = threading.Lock()
        self.cols, self.rows = 80, 24
        self.echo = False
        self.echo_on = False

    def emit(self, name, *rest):
        with self.out_lock:
            sys.stdout.write(" ".join([name, "%.6f" % time.time()] + [str(r) for r in rest]) + "\n")
            sys.stdout.flush()

    def send(self, data):
        with self.send_lock:
            self.conn.sendall(data)

    def screen(self, sgr):
        parts = ["\x1b[0m\x1b[H"]
        for r in range(1, self.rows + 1):
            parts.append("\x1b[%d;1H\x1b[%sm%s" % (r, sgr, " " * self.cols))
        parts.append("\x1b[0m\x1b[H")
        return "".join(parts).encode()

    def burst(self, path, sgr):
        size = os.path.getsize(path)
        self.emit("start")
        sent, half = 0, False
        with open(path, "rb") as f:
            while True:
                block = f.read(BLOCK)
                if not block:
                    break
                self.send(block)
                sent += len(block)
                if not half and sent >= size // 2:
                    half = True
                    self.emit("half")
        self.send(self.screen(sgr))
        self.emit("sent")

    # ---- what the client sends --------------------------------------------

    def key(self, b):
        if not self.echo:
            self.emit("key")
            return
        self.echo_on = not self.echo_on
        self.send(b"\x1b[H\x1b[45m  \x1b[0m" if self.echo_on else b"\x1b[H\x1b[0m  ")
        self.emit("echoed")

    def option(self, verb, opt):
        if verb == DO and opt not in (ECHO, SGA):
            self.send(bytes([IAC, WONT, opt]))
        elif verb == WILL and opt != NAWS:
            self.send(bytes([IAC, DONT, opt]))

    def sub(self, body):
        if len(body) >= 5 and body[0] == NAWS:
            self.cols, self.rows = body[1] * 256 + body[2], body[3] * 256 + body[4]
            self.emit("naws", self.cols, self.rows)

    def read_loop(self):
        state, verb, body = "data", 0, bytearray()
        while True:
            try:
                data = self.conn.recv(65536)
            except OSError:
                return
            if not data:
                return
            for b in data:
                if state == "data":
                    if b == IAC:
                        state = "iac"
                    elif b not in (0, 10):
                        self.key(b)
                elif state == "iac":
                    if b in (DO, DONT, WILL, WONT):
                        state, verb = "opt", b
                    elif b == SB:
                        state, body = "sb", bytearray()
                    else:
                        state = "data"
                elif state == "opt":
                    self.option(verb, b)
                    state = "data"
                elif state == "sb":
                    if b == IAC:
                        state = "sb-iac"
                    else:
                        body.append(b)
                elif state == "sb-iac":
                    if b == SE:
                        self.sub(bytes(body))
                        state = "data"
                    else:
                        body.append(b)
                        state = "sb"


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print("port %d" % listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    listener.close()
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    host = Host(conn)
    host.send(bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, NAWS]))
    host.emit("connected")
    threading.Thread(target=host.read_loop, daemon=True).start()
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "paint":
            host.send(host.screen(words[1]))
        elif words[0] == "clear":
            host.send(b"\x1b[0m\x1b[H\x1b[2J")
        elif words[0] == "burst":
            host.burst(words[1], words[2])
        elif words[0] == "echo":
            host.echo = True
        elif words[0] == "quit":
            break
    conn.close()


if __name__ == "__main__":
    main()
