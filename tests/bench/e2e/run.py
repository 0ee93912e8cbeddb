#!/usr/bin/python3
"""End-to-end display throughput, start-up and memory: Kelvane against xterm.

Under a private Xvfb, a real telnet server (inetutils telnetd behind socat)
on loopback runs host_session.py, which writes a fixed file (plain text
lines, or a stream heavy in SGR colours and cursor motion) and then asks
the terminal for a cursor position report. Timed, in the same run:

  kelvane       connected with an 80x24 window; done when the window has
                shown the file's last row (KELVANE_SCREEN_PROBE, written by
                the program when a paint leaves the marker row on screen
                with nothing left to paint) and the report has come back
  xterm+telnet  `xterm -e telnet 127.0.0.1 PORT`; done when the report has
                come back (xterm answers in order, after the bytes before)
  xterm local   `xterm -e host_session.py`: the same writer without the
                network, the floor

Each run also types one key half-way through the burst (XTEST) and times
its arrival at the host. Start-up is start until the first top-level window
is mapped; memory is the resident set of one idle connected window.

  /usr/bin/python3 tests/bench/e2e/run.py --build build --runs 5 --mb 50

Numbers are reported, never asserted.
"""
import argparse
import json
import os
import random
import select
import shlex
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MARKER = b"E2E-END-OF-STREAM"


def ensure_packages():
    need = {"xterm": "xterm", "telnet": "telnet", "Xvfb": "xvfb", "socat": "socat"}
    missing = [pkg for prog, pkg in need.items() if not shutil.which(prog)]
    if not os.path.exists("/usr/sbin/telnetd"):
        missing.append("inetutils-telnetd")
    try:
        import Xlib  # noqa: F401
    except ImportError:
        missing.append("python3-xlib")
    if missing:
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing,
                       check=True, env=env)


# ---- streams ---------------------------------------------------------------


def make_plain(path, size):
    words = ("the quick brown fox jumps over the lazy dog while terminals scroll "
             "lines of plain text to the end of the file").split()
    rnd = random.Random(1)
    with open(path, "wb") as f:
        written, n = 0, 0
        while written < size:
            line = "%08d" % n
            while True:
                w = rnd.choice(words)
                if len(line) + 1 + len(w) > 78:
                    break
                line += " " + w
            data = (line + "\r\n").encode()
            f.write(data)
            written += len(data)
            n += 1
        f.write(b"\r\n" + MARKER + b"\r\n")


def make_heavy(path, size):
    """Colour runs every few characters, cursor jumps, line erases, scrolls."""
    rnd = random.Random(2)
    text = "abcdefghijklmnopqrstuvwxyz0123456789"
    with open(path, "wb") as f:
        written, n = 0, 0
        while written < size:
            parts = []
            if n % 6 == 0:
                # A status-line style update somewhere on the screen.
                parts.append("\x1b7\x1b[%d;%dH\x1b[7m" % (rnd.randint(1, 23), rnd.randint(1, 60)))
                parts.append("".join(rnd.choice(text) for _ in range(rnd.randint(5, 20))))
                parts.append("\x1b[0m\x1b8")
            col = 0
            while col < 76:
                fg, bg = rnd.randint(30, 37), rnd.randint(40, 47)
                bold = "1;" if rnd.random() < 0.3 else ""
                run = rnd.randint(2, 8)
                parts.append("\x1b[%s%d;%dm%s" % (bold, fg, bg, "".join(rnd.choice(text) for _ in range(run))))
                col += run
                if rnd.random() < 0.1:
                    parts.append("\x1b[2D\x1b[2C")
            parts.append("\x1b[0m\x1b[K\r\n")
            data = "".join(parts).encode()
            f.write(data)
            written += len(data)
            n += 1
        f.write(b"\x1b[0m\r\n" + MARKER + b"\r\n")


# ---- processes ---------------------------------------------------------------


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def stop(proc):
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Bench:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="kelvane-e2e-")
        self.session = 0
        self.procs = []
        self.start_xvfb()
        from Xlib import display
        self.xdisplay = display.Display(self.display)

    def start_xvfb(self):
        for n in range(120, 200):
            if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
                break
        self.display = ":%d" % n
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                return
            time.sleep(0.05)
        raise SystemExit("Xvfb did not start")

    def close(self):
        for p in self.procs:
            stop(p)
        stop(self.xvfb)
        if not self.args.keep:
            shutil.rmtree(self.work, ignore_errors=True)

    def env(self, **extra):
        e = dict(os.environ)
        e.update(DISPLAY=self.display, **extra)
        e.pop("QT_QPA_PLATFORM", None)
        return e

    # A host session: its settings, its program (a link to host_session.py).
    def host(self, mode, file=None):
        self.session += 1
        base = os.path.join(self.work, "session-%d" % self.session)
        prog = base + ".py"
        os.symlink(os.path.join(HERE, "host_session.py"), prog)
        cfg = {"mode": mode, "file": file, "result": base + ".result", "progress": base + ".progress",
               "settle": 1.0, "timeout": 900}
        with open(prog + ".json", "w") as f:
            json.dump(cfg, f)
        return prog, cfg

    def telnet_server(self, prog):
        port = free_port()
        p = subprocess.Popen(["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % port,
                              "EXEC:/usr/sbin/telnetd -h -E %s,nofork" % prog],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        # A test connection would use up the one session: watch the table.
        for _ in range(500):
            if listening(port):
                break
            time.sleep(0.01)
        return port, p

    def kelvane_home(self, port, probe):
        home = os.path.join(self.work, "home-%d" % self.session)
        conf = os.path.join(home, ".config", "kelvane")
        os.makedirs(conf)
        runtime = os.path.join(home, "run")
        os.makedirs(runtime, mode=0o700)
        with open(os.path.join(conf, "kelvane.ini"), "w") as f:
            f.write("[TERM]\nModemSetup=1\nHOST=bench\nTOOLBAR=0\n"
                    "[bench]\nPhone=127.0.0.1\nTELNETPORT=%d\nnetwork=2\nemulation=11\n"
                    "MAXROWS=24\nMAXCOLS=80\n" % port)
        return self.env(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=runtime,
                        KELVANE_SCREEN_PROBE=probe, KELVANE_SCREEN_PROBE_TEXT=MARKER.decode())

    def launch(self, kind, prog, port, probe):
        if kind == "kelvane":
            exe = os.path.join(self.args.build, "app", "kelvane")
            wrap = shlex.split(self.args.wrap) if self.args.wrap else []
            return subprocess.Popen(wrap + [exe, "bench"], env=self.kelvane_home(port, probe),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        base = ["xterm", "-geometry", "80x24", "-e"]
        cmd = base + (["telnet", "127.0.0.1", str(port)] if kind == "xterm" else [prog])
        return subprocess.Popen(cmd, env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # ---- X ---------------------------------------------------------------

    def window_of(self, pid):
        from Xlib import X
        d = self.xdisplay
        atom = d.intern_atom("_NET_WM_PID")
        best = None
        for w in d.screen().root.query_tree().children:
            try:
                p = w.get_full_property(atom, X.AnyPropertyType)
                if p and p.value[0] == pid and w.get_attributes().map_state == X.IsViewable:
                    g = w.get_geometry()
                    if best is None or g.width * g.height > best[0]:
                        best = (g.width * g.height, w)
            except Exception:
                continue
        return best[1] if best else None

    def type_key(self, window):
        from Xlib import X
        from Xlib.ext import xtest
        d = self.xdisplay
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()
        code = d.keysym_to_keycode(ord("k"))
        sent = time.time()
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        d.sync()
        return sent

    def wait_file(self, path, timeout, proc=None):
        end = time.time() + timeout
        while time.time() < end:
            if os.path.exists(path):
                with open(path) as f:
                    return json.load(f)
            if proc is not None and proc.poll() is not None:
                return None
            time.sleep(0.002)
        return None

    # ---- measurements ---------------------------------------------------------

    def burst(self, kind, file):
        prog, cfg = self.host("burst", file)
        port, server = (None, None) if kind == "local" else self.telnet_server(prog)
        probe = os.path.join(self.work, "probe-%d" % self.session)
        term = self.launch(kind, prog, port, probe)
        out = {"kind": kind}
        try:
            half = self.wait_file(cfg["progress"], 900, term)
            if half:
                w = self.window_of(term.pid)
                if w is not None:
                    out["t_sent"] = self.type_key(w)
            res = self.wait_file(cfg["result"], 900, term)
            if not res or "t_report" not in res:
                out["error"] = "no report"
                return out
            out.update(res)
            out["cpu_s"] = cpu_seconds(term.pid) + sum(cpu_seconds(c) for c in children(term.pid))
            out["seconds_report"] = res["t_report"] - res["t_start"]
            out["seconds"] = out["seconds_report"]
            if kind == "kelvane":
                end = time.time() + 10
                while not os.path.exists(probe) and time.time() < end:
                    time.sleep(0.01)
                if os.path.exists(probe):
                    with open(probe) as f:
                        shown = float(f.read().split()[0])
                    out["seconds_shown"] = shown - res["t_start"]
                    out["seconds"] = max(out["seconds_report"], out["seconds_shown"])
                else:
                    out["error"] = "no screen probe"
            if "t_sent" in out and "t_key" in res:
                out["key_ms"] = (res["t_key"] - out["t_sent"]) * 1000
            return out
        finally:
            if self.args.wrap and kind == "kelvane":
                term.send_signal(signal.SIGINT)  # a profiler writes its data
                try:
                    term.wait(30)
                except subprocess.TimeoutExpired:
                    pass
            stop(term)
            if server:
                stop(server)

    def startup_and_memory(self, kind):
        from Xlib import X
        prog, cfg = self.host("idle")
        port, server = (None, None) if kind == "local" else self.telnet_server(prog)
        d = self.xdisplay
        root = d.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        d.sync()
        while d.pending_events():
            d.next_event()
        t0 = time.time()
        term = self.launch(kind, prog, port, os.path.join(self.work, "probe-idle"))
        out = {"kind": kind}
        try:
            end = t0 + 30
            atom = d.intern_atom("_NET_WM_PID")
            while time.time() < end and "startup_ms" not in out:
                r, _, _ = select.select([d.fileno()], [], [], 0.05)
                while d.pending_events():
                    e = d.next_event()
                    if e.type != X.MapNotify or e.override:
                        continue
                    try:
                        p = e.window.get_full_property(atom, X.AnyPropertyType)
                    except Exception:
                        p = None
                    if p and p.value[0] == term.pid:
                        out["startup_ms"] = (time.time() - t0) * 1000
                        break
            root.change_attributes(event_mask=0)
            d.sync()
            self.wait_file(cfg["result"], 30, term)
            time.sleep(2.0)  # connected and idle
            out["rss_kb"], out["pss_kb"] = memory(term.pid)
            out["rss_parts_kb"] = memory_parts(term.pid)
            kids = children(term.pid)
            out["child_rss_kb"] = sum(memory(c)[0] for c in kids)
            out["child_pss_kb"] = sum(memory(c)[1] for c in kids)
            return out
        finally:
            stop(term)
            if server:
                stop(server)


def listening(port):
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            local, state = line.split()[1], line.split()[3]
            if state == "0A" and int(local.split(":")[1], 16) == port:
                return True
    return False


def cpu_seconds(pid):
    """User and system time so far (start-up included)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return 0.0


def memory(pid):
    rss = pss = 0
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    rss = int(line.split()[1])
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss


def memory_parts(pid):
    """Resident kB by kind of mapping: what dominates a process's memory."""
    parts = {}
    name = None
    try:
        with open("/proc/%d/smaps" % pid) as f:
            for line in f:
                head = line.split()
                if not head:
                    continue
                if not head[0].endswith(":"):
                    path = head[5] if len(head) > 5 else ""
                    if path.startswith("[heap]"):
                        name = "heap"
                    elif path.startswith("["):
                        name = "stack and kernel"
                    elif path.endswith((".ttf", ".otf", ".pcf", ".pcf.gz")) or "/fonts/" in path:
                        name = "font files"
                    elif ".so" in path:
                        name = "libraries: " + os.path.basename(path).split(".so")[0]
                    elif path.startswith("/SYSV") or "shm" in path or path.startswith("/memfd"):
                        name = "shared memory (window images)"
                    elif path:
                        name = "other files"
                    else:
                        name = "anonymous (malloc arenas, images)"
                elif head[0] == "Rss:":
                    parts[name] = parts.get(name, 0) + int(head[1])
    except OSError:
        pass
    return parts


def children(pid):
    out = []
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                with open("/proc/%s/stat" % d) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[1]) == pid:
                    out.append(int(d))
            except OSError:
                continue
    return out


def summary(values):
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values), "n": len(values)}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build", help="build directory holding app/kelvane")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--mb", type=float, default=50)
    ap.add_argument("--files", default="plain,heavy")
    ap.add_argument("--terminals", default="kelvane,xterm,local")
    ap.add_argument("--json", help="write all measurements here")
    ap.add_argument("--wrap", help="run kelvane under this command (a profiler), e.g. 'perf record -g -o F'")
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    args = ap.parse_args()
    args.build = os.path.abspath(args.build)
    ensure_packages()
    bench = Bench(args)
    terminals = args.terminals.split(",")
    results = {"bursts": [], "idle": []}
    try:
        size = int(args.mb * 1e6)
        files = {}
        for name in filter(None, args.files.split(",")):
            path = os.path.join(bench.work, name + ".txt")
            (make_plain if name == "plain" else make_heavy)(path, size)
            files[name] = (path, os.path.getsize(path))
        for name, (path, _) in files.items():
            for r in range(args.runs):
                for kind in terminals:
                    m = bench.burst(kind, path)
                    m["file"] = name
                    results["bursts"].append(m)
                    print("%-6s run %d %-8s %s cpu %.2f s" % (name, r + 1, kind,
                          "%.3f s" % m["seconds"] if "seconds" in m else m.get("error"), m.get("cpu_s", 0)),
                          file=sys.stderr)
        for r in range(args.runs):
            for kind in terminals:
                if kind == "local":
                    continue
                m = bench.startup_and_memory(kind)
                results["idle"].append(m)
    finally:
        bench.close()
    report(results, files, terminals)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


NAMES = {"kelvane": "kelvane", "xterm": "xterm -e telnet", "local": "xterm -e (no network)"}


def report(results, files, terminals):
    print("\n## Display throughput (median of runs; spread = min..max)\n")
    print("| file | terminal | seconds | spread | MB/s | vs xterm | key latency ms (max) |")
    print("|---|---|---|---|---|---|---|")
    for name, (_, size) in files.items():
        med = {}
        for kind in terminals:
            runs = [m for m in results["bursts"] if m["file"] == name and m["kind"] == kind and "seconds" in m]
            s = summary([m["seconds"] for m in runs])
            if s:
                med[kind] = s["median"]
        for kind in terminals:
            runs = [m for m in results["bursts"] if m["file"] == name and m["kind"] == kind and "seconds" in m]
            s = summary([m["seconds"] for m in runs])
            if not s:
                print("| %s | %s | - | - | - | - | - |" % (name, NAMES[kind]))
                continue
            keys = [m["key_ms"] for m in runs if "key_ms" in m]
            ratio = "%.2fx" % (s["median"] / med["xterm"]) if "xterm" in med else "-"
            key = "%.1f (%.1f)" % (statistics.median(keys), max(keys)) if keys else "-"
            print("| %s | %s | %.3f | %.3f..%.3f | %.1f | %s | %s |" % (
                name, NAMES[kind], s["median"], s["min"], s["max"], size / s["median"] / 1e6, ratio, key))
    print("\n## Start-up to first window, idle memory of one connected window\n")
    print("| terminal | start-up ms (median, spread) | RSS MB | PSS MB | with child (telnet) RSS MB |")
    print("|---|---|---|---|---|")
    base = {}
    for kind in terminals:
        runs = [m for m in results["idle"] if m["kind"] == kind and "startup_ms" in m]
        s = summary([m["startup_ms"] for m in runs])
        if s:
            base[kind] = s["median"]
    for kind in terminals:
        runs = [m for m in results["idle"] if m["kind"] == kind]
        if not runs:
            continue
        s = summary([m["startup_ms"] for m in runs if "startup_ms" in m])
        rss = statistics.median([m["rss_kb"] for m in runs]) / 1024
        pss = statistics.median([m["pss_kb"] for m in runs]) / 1024
        crss = statistics.median([m["rss_kb"] + m["child_rss_kb"] for m in runs]) / 1024
        st = "%.0f (%.0f..%.0f)" % (s["median"], s["min"], s["max"]) if s else "-"
        if s and "xterm" in base and kind != "xterm":
            st += " = %.2fx xterm" % (s["median"] / base["xterm"])
        print("| %s | %s | %.1f | %.1f | %.1f |" % (NAMES[kind], st, rss, pss, crss))
    for kind in terminals:
        runs = [m for m in results["idle"] if m["kind"] == kind and m.get("rss_parts_kb")]
        if not runs:
            continue
        parts = runs[-1]["rss_parts_kb"]
        libs = sum(v for k, v in parts.items() if k.startswith("libraries"))
        top = sorted(((v, k) for k, v in parts.items() if not k.startswith("libraries")), reverse=True)
        biggest = sorted(((v, k) for k, v in parts.items() if k.startswith("libraries")), reverse=True)[:5]
        print("\n%s resident: libraries %.1f MB (%s); %s" % (
            NAMES[kind], libs / 1024, ", ".join("%s %.1f" % (k.split(": ")[1], v / 1024) for v, k in biggest),
            "; ".join("%s %.1f MB" % (k, v / 1024) for v, k in top)))


if __name__ == "__main__":
    main()
