#!/usr/bin/python3
"""A Hayes-compatible modem on one end of a pseudo-terminal pair, for tests.

Start a pair with socat, give this fixture one end and the program the other:

  socat pty,raw,echo=0,link=DIR/modem,wait-slave pty,raw,echo=0,link=DIR/line &
  hayes_modem.py --tty DIR/modem -e /bin/sh

(wait-slave: socat lets go of the pair when this end closes, so the other
end sees a hang-up; DIR/line appears once this fixture has opened its end.)
Or let socat start it on a pty of its own, one process group for both:

  socat pty,raw,echo=0,link=DIR/line EXEC:"hayes_modem.py --tty -",pty,raw,echo=0

Command mode answers AT command lines: E echo, V verbose or numeric result
codes, Q quiet, Z/&F reset, H hang-up, O back on line, D dial; every other
command is accepted unless named with --refuse (then ERROR). ATD answers
after --delay seconds with --dial: "connect" (CONNECT --speed), "busy",
"nocarrier", "nodialtone", "ringing" (RINGING lines, then CONNECT) or
"silent" (no answer at all). Once connected the line relays to a local
program (-e, an argument vector split like a shell would, never run by a
shell) or to a TCP server (--relay HOST:PORT). "+++" between one-second
guard times goes back to command mode; ATO returns to the call, ATH ends it.
The call's end (the program exits, the server closes, --drop-after) closes
this end of the line: the other end sees the carrier go.

Bad-line modes for robustness tests: --flood BYTES of garbage after the
first command, --long-lines (200-character result lines), --mute (never
answers anything).
"""
import argparse
import os
import pty
import select
import shlex
import signal
import socket
import subprocess
import sys
import termios
import time
import tty

CODES = {"OK": 0, "CONNECT": 1, "RING": 2, "NO CARRIER": 3, "ERROR": 4,
         "NO DIALTONE": 6, "BUSY": 7, "NO ANSWER": 8, "RINGING": 11}
GUARD = 1.0
MAX_LINE = 256


class Modem:
    def __init__(self, args):
        self.args = args
        # "-": the terminal on standard input (socat's EXEC with pty).
        if args.tty == "-":
            self.fd = os.dup(0)
        else:
            self.fd = os.open(args.tty, os.O_RDWR | os.O_NOCTTY)
        try:
            tty.setraw(self.fd)
        except termios.error:
            pass
        self.refused = {c.upper() for c in args.refuse}
        self.reset()
        self.line = bytearray()
        self.online = False    # a call is up
        self.data_mode = False  # bytes go to the call, not the command parser
        self.child = None
        self.peer = None       # fd of the call's far end
        self.plus = 0
        self.last_data = time.monotonic()
        self.plus_time = 0.0
        self.flooded = False
        self.call_started = 0.0
        self.log = open(args.log, "a") if args.log else None

    def reset(self):
        self.echo = True
        self.verbose = True
        self.quiet = False

    def note(self, text):
        if self.log:
            self.log.write(text + "\n")
            self.log.flush()

    def write(self, data):
        while data:
            try:
                n = os.write(self.fd, data)
            except BlockingIOError:
                time.sleep(0.01)
                continue
            data = data[n:]

    def result(self, word, extra=""):
        if self.quiet or self.args.mute:
            return
        if self.args.long_lines:
            self.write(b"\r\n" + b"X" * 200 + b"\r\n")
        if self.verbose:
            self.write(("\r\n%s%s\r\n" % (word, extra)).encode())
        else:
            self.write(("%d\r" % CODES[word]).encode())

    # -- command mode -------------------------------------------------------
    def command_byte(self, b):
        if self.echo and not self.args.mute:
            self.write(bytes([b]))
        if b in (13, 10):
            if b == 13:
                text = self.line.decode("latin-1")
                self.line = bytearray()
                self.command_line(text)
            return
        if b in (8, 127):
            self.line = self.line[:-1]
            return
        if len(self.line) < MAX_LINE:
            self.line.append(b)

    def command_line(self, text):
        text = text.strip()
        if not text:
            return
        self.note("cmd " + text)
        if self.args.flood and not self.flooded:
            self.flooded = True
            self.write(os.urandom(self.args.flood))
        if not text.upper().startswith("AT"):
            self.result("ERROR")
            return
        body = text[2:]
        i = 0
        while i < len(body):
            c = body[i].upper()
            if c == " ":
                i += 1
                continue
            if c == "D":
                self.dial(body[i + 1:])
                return
            start = i
            i += 1
            if c in "&\\%+#":
                i += 1
            if c == "S":
                while i < len(body) and (body[i].isdigit() or body[i] in "=?"):
                    i += 1
            else:
                while i < len(body) and body[i].isdigit():
                    i += 1
            token = body[start:i].upper().replace(" ", "")
            if not self.command(token):
                self.result("ERROR")
                return
        if self.online and self.data_mode:
            return
        self.result("OK")

    def command(self, token):
        if token in self.refused:
            return False
        letter, digits = token[0], token[1:]
        value = int(digits) if digits.isdigit() else 0
        if letter == "E":
            self.echo = value == 1
        elif letter == "V":
            self.verbose = value == 1
        elif letter == "Q":
            self.quiet = value == 1
        elif letter == "Z" or token == "&F":
            self.reset()
        elif letter == "H":
            self.hang_up()
        elif letter == "O":
            if not self.online:
                return False
            self.result("CONNECT", " " + self.args.speed)
            self.data_mode = True
            self.plus = 0
            self.last_data = time.monotonic()
        return True

    def dial(self, number):
        self.note("dial " + number)
        time.sleep(self.args.delay)
        kind = self.args.dial
        if kind == "silent" or self.args.mute:
            return
        if kind == "busy":
            self.result("BUSY")
        elif kind == "nocarrier":
            self.result("NO CARRIER")
        elif kind == "nodialtone":
            self.result("NO DIALTONE")
        else:
            if kind == "ringing":
                for _ in range(2):
                    self.result("RINGING")
                    time.sleep(0.3)
            self.result("CONNECT", " " + self.args.speed)
            self.start_call()

    # -- the call -------------------------------------------------------------
    def start_call(self):
        self.online = True
        self.data_mode = True
        self.plus = 0
        self.last_data = time.monotonic()
        self.call_started = time.monotonic()
        if self.args.exec:
            argv = shlex.split(self.args.exec)
            master, slave = pty.openpty()
            env = dict(os.environ, TERM="vt100", PS1="modem$ ")
            self.child = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave,
                                          start_new_session=True, env=env, close_fds=True)
            os.close(slave)
            self.peer = master
        elif self.args.relay:
            host, port = self.args.relay.rsplit(":", 1)
            s = socket.create_connection((host, int(port)))
            self.sock = s
            self.peer = s.fileno()

    def hang_up(self):
        self.online = False
        self.data_mode = False
        if self.child:
            try:
                os.killpg(self.child.pid, signal.SIGHUP)
            except ProcessLookupError:
                pass
            self.child.wait()
            self.child = None
        if self.peer is not None:
            os.close(self.peer) if not self.args.relay else self.sock.close()
            self.peer = None

    def data_byte_block(self, data):
        now = time.monotonic()
        for b in data:
            if b == ord("+") and (self.plus > 0 or now - self.last_data >= GUARD) and self.plus < 3:
                self.plus += 1
                self.plus_time = now
                continue
            if self.plus:
                self.to_peer(b"+" * self.plus)
                self.plus = 0
            self.to_peer(bytes([b]))
        self.last_data = now

    def to_peer(self, data):
        if self.peer is not None:
            try:
                os.write(self.peer, data)
            except OSError:
                pass

    def carrier_lost(self):
        self.note("carrier lost")
        self.hang_up()
        os.close(self.fd)
        sys.exit(0)

    def run(self):
        while True:
            fds = [self.fd]
            if self.peer is not None and self.data_mode:
                fds.append(self.peer)
            readable, _, _ = select.select(fds, [], [], 0.1)
            now = time.monotonic()
            if self.plus == 3 and now - self.plus_time >= GUARD:
                self.plus = 0
                self.data_mode = False
                self.result("OK")
            if self.online and self.args.drop_after and now - self.call_started >= self.args.drop_after:
                self.carrier_lost()
            if self.fd in readable:
                try:
                    data = os.read(self.fd, 4096)
                except OSError:
                    data = b""
                if not data:
                    # The other end went away: nothing more to answer.
                    self.hang_up()
                    return
                if self.data_mode:
                    self.data_byte_block(data)
                else:
                    for b in data:
                        self.command_byte(b)
                        if self.data_mode:
                            break
            if self.peer is not None and self.peer in readable:
                try:
                    data = os.read(self.peer, 4096)
                except OSError:
                    data = b""
                if not data:
                    self.carrier_lost()
                self.write(data)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--tty", required=True)
    p.add_argument("--refuse", action="append", default=[], help="a command to answer ERROR, e.g. &H1")
    p.add_argument("--dial", default="connect",
                   choices=["connect", "busy", "nocarrier", "nodialtone", "ringing", "silent"])
    p.add_argument("--speed", default="28800/ARQ", help="what follows CONNECT")
    p.add_argument("--delay", type=float, default=0.5, help="seconds before ATD answers")
    p.add_argument("-e", "--exec", help="program the call relays to")
    p.add_argument("--relay", help="HOST:PORT the call relays to")
    p.add_argument("--drop-after", type=float, default=0, help="seconds before the carrier goes")
    p.add_argument("--flood", type=int, default=0, help="bytes of garbage after the first command")
    p.add_argument("--long-lines", action="store_true")
    p.add_argument("--mute", action="store_true")
    p.add_argument("--log", help="file that records commands and dials")
    args = p.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    modem = Modem(args)
    # Tells a waiting test that the line is raw and read from now on.
    print("hayes modem ready", file=sys.stderr, flush=True)
    modem.run()


if __name__ == "__main__":
    main()
