#!/usr/bin/python3
"""End to end on the X server: Kelvane against the other terminals.

Under a private Xvfb each terminal connects over telnet (Kelvane itself,
the others running `telnet 127.0.0.1 PORT`) to tests/peers/telnet_blaster.py,
which writes a file straight to the socket, so the host is never the slow
side. Every figure is read off the X server's pixels:

  burst    the blaster paints the screen cyan (the window's text area and
           cell size are found from it), then writes the file and after it
           paints the screen magenta; the time runs from the first byte
           until the first frame on the X server whose first, middle and
           last rows are magenta in every cell. A key typed half-way
           through is timed to its arrival at the host.
  echo     a key typed (XTEST) until the host's answer, two magenta cells
           at the top left, is on the X server; then again, back to blank
  idle     context switches per second of the terminal's threads over
           10 s, connected and idle: without the focus, in the first 10 s
           with it, and in the 10 s after that (a blinking caret that
           stops when left alone shows in the second column only)

Files: plain lines, SGR-heavy (colour runs and cursor motion), dense (every
cell its own colour pair); sizes 80x24 and 132x50. Terminals that are not
installed are left out. Numbers are reported, never asserted:

  /usr/bin/python3 tests/bench/e2e/run.py --build build-bench --runs 3 --mb 20
"""
import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BLASTER = os.path.join(HERE, "..", "..", "peers", "telnet_blaster.py")
CAL, MARK = "46", "45"  # cyan, magenta; the files never use either background

# name: (program, argument vector before the command, geometry flag form)
PEERS = {
    "xterm": ("xterm", ["-geometry", "{c}x{r}"], ["-e"]),
    "urxvt": ("urxvt", ["-geometry", "{c}x{r}"], ["-e"]),
    "st": ("st", ["-g", "{c}x{r}"], ["-e"]),
    "qterminal": ("qterminal", [], ["-e"]),
    "alacritty": ("alacritty", ["-o", "window.dimensions.columns={c}", "-o",
                                "window.dimensions.lines={r}"], ["-e"]),
    "kitty": ("kitty", ["-o", "initial_window_width={c}c", "-o", "initial_window_height={r}c",
                        "-o", "remember_window_size=no"], []),
    "mlterm": ("mlterm", ["-g", "{c}x{r}"], ["-e"]),
}
OPTIONAL = ("qterminal", "alacritty", "kitty", "mlterm")

def ensure_packages():
    """What the benchmark itself needs (the terminals compared are optional)."""
    need = {"telnet": "telnet", "Xvfb": "xvfb"}
    missing = [pkg for prog, pkg in need.items() if not shutil.which(prog)]
    try:
        import Xlib  # noqa: F401
    except ImportError:
        missing.append("python3-xlib")
    if missing:
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing,
                       check=True, env=env)


# ---- files ------------------------------------------------------------------


def colours(rnd, fg=True):
    # Every background but cyan and magenta, the two screens the host paints.
    return rnd.choice((30, 31, 32, 33, 34, 35, 36, 37)) if fg else rnd.choice((40, 41, 42, 43, 44, 47))


def make_plain(path, size, cols):
    words = ("the quick brown fox jumps over the lazy dog while terminals scroll "
             "lines of plain text to the end of the file").split()
    rnd = random.Random(1)
    with open(path, "wb") as f:
        written, n = 0, 0
        while written < size:
            line = "%08d" % n
            while True:
                w = rnd.choice(words)
                if len(line) + 1 + len(w) > cols - 2:
                    break
                line += " " + w
            data = (line + "\r\n").encode()
            f.write(data)
            written += len(data)
            n += 1


def make_sgr(path, size, cols):
    """Colour runs every few characters, cursor jumps, line erases, scrolls."""
    rnd = random.Random(2)
    text = "abcdefghijklmnopqrstuvwxyz0123456789"
    with open(path, "wb") as f:
        written, n = 0, 0
        while written < size:
            parts = []
            if n % 6 == 0:
                parts.append("\x1b7\x1b[%d;%dH\x1b[7m" % (rnd.randint(1, 23), rnd.randint(1, cols - 20)))
                parts.append("".join(rnd.choice(text) for _ in range(rnd.randint(5, 20))))
                parts.append("\x1b[0m\x1b8")
            col = 0
            while col < cols - 4:
                bold = "1;" if rnd.random() < 0.3 else ""
                run = rnd.randint(2, 8)
                parts.append("\x1b[%s%d;%dm%s" % (bold, colours(rnd), colours(rnd, False),
                                                  "".join(rnd.choice(text) for _ in range(run))))
                col += run
                if rnd.random() < 0.1:
                    parts.append("\x1b[2D\x1b[2C")
            parts.append("\x1b[0m\x1b[K\r\n")
            data = "".join(parts).encode()
            f.write(data)
            written += len(data)
            n += 1


def make_dense(path, size, cols):
    """Every cell its own colour pair, whole screens rewritten from the top."""
    rnd = random.Random(3)
    chars = [chr(c) for c in range(0x21, 0x7F)]
    with open(path, "wb") as f:
        written = 0
        while written < size:
            parts = ["\x1b[H"]
            for _ in range(24 if cols == 80 else 50):
                parts.append("".join("\x1b[%d;%dm%s" % (colours(rnd), colours(rnd, False), rnd.choice(chars))
                                     for _ in range(cols - 1)))
                parts.append("\x1b[0m\r\n")
            data = "".join(parts)[:-2].encode()
            f.write(data)
            written += len(data)


MAKERS = {"plain": make_plain, "sgr": make_sgr, "dense": make_dense}

# ---- pixels -----------------------------------------------------------------


def kind_of(px):
    """Magenta, cyan or neither, loosely: some palettes are pastel."""
    b, g, r = px[0], px[1], px[2]
    if r > 90 and b > 90 and min(r, b) - g > 25:
        return "m"
    if g > 90 and b > 90 and min(g, b) - r > 25:
        return "c"
    return "."


class Screen:
    def __init__(self, display):
        from Xlib import display as xd
        self.d = xd.Display(display)
        self.root = self.d.screen().root

    def top_windows(self):
        from Xlib import X
        out = []
        for w in self.root.query_tree().children:
            try:
                a = w.get_attributes()
                if a.map_state == X.IsViewable and not a.override_redirect:
                    out.append(w)
            except Exception:
                continue
        return out

    def grab(self, x, y, w, h):
        from Xlib import X
        return self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def geometry(self, w):
        g = w.get_geometry()
        t = w.translate_coords(self.root, 0, 0)
        return -t.x, -t.y, g.width, g.height

    def find_text_area(self, w, want="c"):
        """Bounding box of the pixels of colour want in the window."""
        x0, y0, ww, hh = self.geometry(w)
        data = self.grab(x0, y0, ww, hh)
        xs, ys = [], []
        for y in range(0, hh, 2):
            row = data[y * ww * 4:(y + 1) * ww * 4]
            hits = [x for x in range(0, ww, 2) if kind_of(row[x * 4:x * 4 + 3]) == want]
            if len(hits) > ww // 8:
                ys.append(y)
                xs.append((hits[0], hits[-1]))
        if not ys:
            return None
        left = statistics.median(a for a, _ in xs)
        right = statistics.median(b for _, b in xs)
        return x0 + int(left), y0 + ys[0], int(right - left) + 2, ys[-1] - ys[0] + 2

    def rows_are(self, area, cols, rows, want):
        """The first, middle and last rows show want in every cell (but the
        top left one, where the host leaves the cursor)."""
        x, y, w, h = area
        cw, ch = w / cols, h / rows
        for r in (0, rows // 2, rows - 1):
            line = self.grab(x, int(y + (r + 0.5) * ch), w, 1)
            for c in range(1 if r == 0 else 0, cols):
                px = int((c + 0.5) * cw) * 4
                if kind_of(line[px:px + 3]) != want:
                    return False
        return True

    def cell_is(self, area, cols, rows, want):
        x, y, w, h = area
        cw, ch = w / cols, h / rows
        px = self.grab(int(x + cw * 0.5), int(y + ch * 0.5), 1, 1)
        return kind_of(px[0:3]) == want

    def type_key(self, window=None):
        from Xlib import X
        from Xlib.ext import xtest
        if window is not None:
            window.set_input_focus(X.RevertToParent, X.CurrentTime)
            self.d.sync()
        code = self.d.keysym_to_keycode(ord("k"))
        t = time.time()
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()
        return t

    def unfocus(self):
        from Xlib import X
        self.root.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        self.d.sync()

    def focus(self, w):
        from Xlib import X
        w.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()


# ---- the host -----------------------------------------------------------------


class Blaster:
    def __init__(self):
        self.p = subprocess.Popen([sys.executable, BLASTER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.port = int(self.p.stdout.readline().split()[1])
        self.events = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.p.stdout:
            w = line.split()
            with self.cond:
                self.events.append((w[0], float(w[1]), w[2:]))
                self.cond.notify_all()

    def do(self, command):
        self.p.stdin.write(command + "\n")
        self.p.stdin.flush()

    def wait(self, name, timeout, after=0.0):
        end = time.time() + timeout
        with self.cond:
            while True:
                for e in self.events:
                    if e[0] == name and e[1] >= after:
                        return e
                left = end - time.time()
                if left <= 0:
                    return None
                self.cond.wait(left)

    def last(self, name):
        with self.cond:
            found = [e for e in self.events if e[0] == name]
        return found[-1] if found else None

    def stop(self):
        try:
            self.do("quit")
        except OSError:
            pass
        stop(self.p)


def stop(proc):
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


# ---- one terminal ---------------------------------------------------------------


class Bench:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="kelvane-e2e-")
        self.session = 0
        self.start_xvfb()
        self.screen = Screen(self.display)

    def start_xvfb(self):
        for n in range(120, 200):
            if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
                break
        self.display = ":%d" % n
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                return
            time.sleep(0.05)
        raise SystemExit("Xvfb did not start")

    def close(self):
        stop(self.xvfb)
        if not self.args.keep:
            shutil.rmtree(self.work, ignore_errors=True)

    def home(self):
        self.session += 1
        home = os.path.join(self.work, "home-%d" % self.session)
        runtime = os.path.join(home, "run")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(os.path.join(home, ".config", "kelvane"))
        env = dict(os.environ, DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_RUNTIME_DIR=runtime, LIBGL_ALWAYS_SOFTWARE="1")
        env.pop("QT_QPA_PLATFORM", None)
        return home, env

    def launch(self, kind, port, cols, rows):
        home, env = self.home()
        if kind == "kelvane":
            with open(os.path.join(home, ".config", "kelvane", "kelvane.ini"), "w") as f:
                f.write("[TERM]\nModemSetup=1\nHOST=bench\nTOOLBAR=0\n"
                        "[bench]\nPhone=127.0.0.1\nTELNETPORT=%d\nnetwork=2\nemulation=11\n"
                        "MAXROWS=%d\nMAXCOLS=%d\n" % (port, rows, cols))
            exe = os.path.join(self.args.build, "app", "kelvane")
            wrap = self.args.wrap.split() if self.args.wrap else []
            return subprocess.Popen(wrap + [exe, "bench"], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        prog, geometry, execute = PEERS[kind]
        cmd = [prog] + [a.format(c=cols, r=rows) for a in geometry] + execute + ["telnet", "127.0.0.1", str(port)]
        return subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def connect(self, kind, cols, rows):
        """A terminal connected to a fresh blaster, its window and text area."""
        before = set(w.id for w in self.screen.top_windows())
        host = Blaster()
        term = self.launch(kind, host.port, cols, rows)
        ok = host.wait("connected", 30)
        window = None
        end = time.time() + 30
        while ok and window is None and time.time() < end:
            fresh = [w for w in self.screen.top_windows() if w.id not in before]
            if fresh:
                window = max(fresh, key=lambda w: w.get_geometry().width * w.get_geometry().height)
            else:
                time.sleep(0.05)
        if window is None:
            return term, host, None, None, "no window"
        if kind == "qterminal":
            self.fit_qterminal(host, window, cols, rows)
        time.sleep(0.5)
        naws = host.last("naws")
        if naws and (int(naws[2][0]), int(naws[2][1])) != (cols, rows):
            return term, host, window, None, "size %sx%s" % tuple(naws[2])
        area = None
        for _ in range(40):
            host.do("paint " + CAL)
            time.sleep(0.25)
            area = self.screen.find_text_area(window)
            if area and self.screen.rows_are(area, cols, rows, "c"):
                break
            area = None
        return term, host, window, area, None if area else "no calibration screen"

    def fit_qterminal(self, host, window, cols, rows):
        """qterminal takes no size: its window is resized until the host hears cols x rows."""
        for _ in range(6):
            time.sleep(0.6)
            naws = host.last("naws")
            if not naws:
                continue
            c, r = int(naws[2][0]), int(naws[2][1])
            if (c, r) == (cols, rows):
                return
            host.do("paint " + CAL)
            time.sleep(0.3)
            area = self.screen.find_text_area(window)
            if not area:
                continue
            cw, ch = area[2] / c, area[3] / r
            g = window.get_geometry()
            window.configure(width=int(g.width + (cols - c) * cw + 0.5 * cw),
                             height=int(g.height + (rows - r) * ch + 0.5 * ch))
            self.screen.d.sync()

    def burst(self, kind, path, cols, rows):
        term, host, window, area, problem = self.connect(kind, cols, rows)
        out = {"kind": kind}
        try:
            if problem:
                out["error"] = problem
                return out
            host.do("clear")
            time.sleep(0.3)
            host.do("burst %s %s" % (path, MARK))
            start = host.wait("start", 10)
            half = host.wait("half", 900)
            if half:
                out["t_key_sent"] = self.screen.type_key(window)
            deadline = time.time() + 900
            while time.time() < deadline:
                if self.screen.rows_are(area, cols, rows, "m"):
                    out["seconds"] = time.time() - start[1]
                    break
                if term.poll() is not None:
                    out["error"] = "terminal ended"
                    break
                time.sleep(0.002)
            else:
                out["error"] = "no end marker"
            sent = host.last("sent")
            if sent:
                out["host_seconds"] = sent[1] - start[1]
            key = host.wait("key", 1, 0)
            if key and "t_key_sent" in out:
                out["key_ms"] = (key[1] - out["t_key_sent"]) * 1000
            out["cpu_s"] = cpu_seconds(term.pid)
            return out
        finally:
            if self.args.wrap and kind == "kelvane":
                term.send_signal(2)
                try:
                    term.wait(30)
                except subprocess.TimeoutExpired:
                    pass
            stop(term)
            host.stop()

    def echo(self, kind, cols, rows, count):
        term, host, window, area, problem = self.connect(kind, cols, rows)
        out = {"kind": kind, "echo_ms": []}
        try:
            if problem:
                out["error"] = problem
                return out
            host.do("clear")
            host.do("echo")
            self.screen.focus(window)
            time.sleep(0.5)
            if self.screen.cell_is(area, cols, rows, "c"):
                out["error"] = "screen not cleared"
                return out
            want = "m"
            for _ in range(count):
                t0 = self.screen.type_key()
                end = t0 + 2
                while time.time() < end and not self.screen.cell_is(area, cols, rows, want):
                    pass
                if time.time() >= end:
                    out["error"] = "no echo"
                    break
                out["echo_ms"].append((time.time() - t0) * 1000)
                want = "." if want == "m" else "m"
                time.sleep(0.05 + random.random() * 0.05)
            return out
        finally:
            stop(term)
            host.stop()

    def idle(self, kind, cols, rows, seconds):
        term, host, window, area, problem = self.connect(kind, cols, rows)
        out = {"kind": kind}
        try:
            if problem:
                out["error"] = problem
                return out
            host.do("clear")
            self.screen.unfocus()
            time.sleep(1.0)
            out["unfocused"] = switches_over(term.pid, seconds)
            self.screen.focus(window)
            time.sleep(1.0)
            out["focused"] = switches_over(term.pid, seconds)
            out["settled"] = switches_over(term.pid, seconds)
            return out
        finally:
            stop(term)
            host.stop()


def switches(pid):
    counts = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        counts[task] = counts.get(task, 0) + int(line.split()[1])
        except OSError:
            continue
    return counts


# Per second over the next seconds, thread by thread: a thread that ends
# meanwhile (an idle pool thread retiring) counts nothing instead of
# taking its whole history off the sum.
def switches_over(pid, seconds):
    before = switches(pid)
    time.sleep(seconds)
    after = switches(pid)
    return sum(n - before.get(task, 0) for task, n in after.items()) / seconds


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return 0.0


# ---- the report -------------------------------------------------------------------


def report(results, terminals, mb):
    print("\n## Display: first byte until the end marker is on the X server (median s, MB/s, ratio to the best)\n")
    for (fname, size), runs in sorted(results["bursts"].items()):
        med = {}
        for kind in terminals:
            ok = [m["seconds"] for m in runs if m["kind"] == kind and "seconds" in m]
            if ok:
                med[kind] = (statistics.median(ok), min(ok), max(ok), len(ok))
        if not med:
            continue
        best = min(v[0] for v in med.values())
        print("### %s, %s\n" % (fname, size))
        print("| terminal | seconds | spread | MB/s | vs best | key to host ms |")
        print("|---|---|---|---|---|---|")
        for kind in sorted(med, key=lambda k: med[k][0]):
            s = med[kind]
            keys = [m["key_ms"] for m in runs if m["kind"] == kind and "key_ms" in m]
            print("| %s | %.3f | %.3f..%.3f | %.1f | %.2fx | %s |" % (
                kind, s[0], s[1], s[2], mb / s[0], s[0] / best,
                "%.1f" % statistics.median(keys) if keys else "-"))
        errors = sorted(set("%s: %s" % (m["kind"], m["error"]) for m in runs if "error" in m))
        if errors:
            print("\nnot measured: " + "; ".join(errors))
        print()
    if results["echo"]:
        print("## Echo: key press until the host's answer is on the X server (ms)\n")
        print("| terminal | median | min | max | n | vs best |")
        print("|---|---|---|---|---|---|")
        meds = {}
        for kind in terminals:
            v = [x for m in results["echo"] if m["kind"] == kind for x in m["echo_ms"]]
            if v:
                meds[kind] = v
        best = min(statistics.median(v) for v in meds.values()) if meds else 1
        for kind in sorted(meds, key=lambda k: statistics.median(meds[k])):
            v = meds[kind]
            print("| %s | %.2f | %.2f | %.2f | %d | %.2fx |" % (kind, statistics.median(v), min(v), max(v), len(v),
                                                                statistics.median(v) / best))
        print()
    if results["idle"]:
        print("## Idle: context switches a second, connected, over 10 s each\n")
        print("| terminal | without focus | first 10 s with focus | next 10 s with focus |")
        print("|---|---|---|---|")
        for m in results["idle"]:
            if "error" in m:
                print("| %s | %s | | |" % (m["kind"], m["error"]))
            else:
                print("| %s | %.1f | %.1f | %.1f |" % (m["kind"], m["unfocused"], m["focused"], m["settled"]))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build", help="build directory holding app/kelvane")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--mb", type=float, default=20)
    ap.add_argument("--files", default="plain,sgr,dense")
    ap.add_argument("--sizes", default="80x24,132x50")
    ap.add_argument("--terminals", default="kelvane,xterm,urxvt,st," + ",".join(OPTIONAL))
    ap.add_argument("--parts", default="burst,echo,idle")
    ap.add_argument("--echoes", type=int, default=90, help="keys per terminal, over --runs rounds")
    ap.add_argument("--idle-seconds", type=float, default=10)
    ap.add_argument("--json", help="write all measurements here")
    ap.add_argument("--wrap", help="run kelvane under this command (a profiler), e.g. 'perf record -g -o F'")
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    args = ap.parse_args()
    args.build = os.path.abspath(args.build)
    terminals = [t for t in args.terminals.split(",") if t == "kelvane" or shutil.which(PEERS[t][0])]
    parts = args.parts.split(",")
    ensure_packages()
    bench = Bench(args)
    results = {"bursts": {}, "echo": [], "idle": []}
    try:
        for size in args.sizes.split(","):
            cols, rows = (int(v) for v in size.split("x"))
            if "burst" in parts:
                for name in args.files.split(","):
                    path = os.path.join(bench.work, "%s-%s.txt" % (name, size))
                    MAKERS[name](path, int(args.mb * 1e6), cols)
                    runs = results["bursts"].setdefault((name, size), [])
                    for r in range(args.runs):
                        for kind in terminals:
                            m = bench.burst(kind, path, cols, rows)
                            runs.append(m)
                            print("%-5s %-7s run %d %-9s %s" % (name, size, r + 1, kind,
                                  "%.3f s" % m["seconds"] if "seconds" in m else m.get("error")), file=sys.stderr)
                    os.remove(path)
            if "echo" in parts and size == "80x24":
                # In rounds, every terminal in turn, so a change of the
                # machine's load falls on all of them alike.
                for _ in range(args.runs):
                    for kind in terminals:
                        m = bench.echo(kind, cols, rows, max(1, args.echoes // args.runs))
                        results["echo"].append(m)
                        print("echo %-9s %s" % (kind, m.get("error", "%d" % len(m["echo_ms"]))), file=sys.stderr)
            if "idle" in parts and size == "80x24":
                for kind in terminals:
                    m = bench.idle(kind, cols, rows, args.idle_seconds)
                    results["idle"].append(m)
                    print("idle %-9s %s" % (kind, m), file=sys.stderr)
    finally:
        bench.close()
    report(results, terminals, args.mb)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"bursts": {"%s %s" % k: v for k, v in results["bursts"].items()},
                       "echo": results["echo"], "idle": results["idle"]}, f, indent=1)


if __name__ == "__main__":
    main()
