#!/usr/bin/python3
"""A print server of its own for tests: cupsd with its configuration, spool,
cache, state, temporary and log directories under DIR, listening only on
DIR/cups.sock and 127.0.0.1:PORT, with two queues:

  KelvanePDF<pid>  the cups-pdf backend (the default); its PDFs go to DIR/pdf
  KelvaneRaw  a raw queue on a socket:// printer (AppSocket) of this script
              on 127.0.0.1, which appends every byte it gets to DIR/raw.out

cups-pdf reads its settings only from /etc/cups/cups-pdf-NAME.conf, NAME
being what follows "cups-pdf:/" in its device URI: the name is the queue's,
unique to this run, and its file is written there and removed at the end.

When everything is up, DIR/ready holds "ok QUEUE"; when something cannot be had,
it holds "skip: why" and the script exits 0. SIGTERM, or the end of the
process that started it, stops cupsd (by its PID) and removes the settings
file.

The PDF queue keeps the text of a PDF job readable (for pdftotext) on its
way through PostScript: the job becomes PostScript with pdftocairo (poppler's
own converter drops the fonts' character maps), and the queue's PPD, cups-pdf's
own otherwise, makes PDF 1.4 (at 1.2 Ghostscript turns the fonts into Type 3
fonts without character maps).

usage: private_cupsd.py --dir DIR --port PORT --raw-port PORT
"""
import argparse
import os
import signal
import subprocess
import sys
import threading
import time

from loopback import serve_forever

CUPSD = "/usr/sbin/cupsd"
LPADMIN = "/usr/sbin/lpadmin"
BACKEND = "/usr/lib/cups/backend/cups-pdf"
PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def report(d, text):
    write(os.path.join(d, "ready.tmp"), text + "\n")
    os.rename(os.path.join(d, "ready.tmp"), os.path.join(d, "ready"))


def raw_printer(port, path):
    """An AppSocket printer: every connection's bytes go to the end of path."""
    def take(conn):
        with conn, open(path, "ab") as out:
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                out.write(data)
                out.flush()
    threading.Thread(target=serve_forever, args=(port, take), daemon=True).start()


def pdf_ppd(d):
    path = os.path.join(d, "conf", "kelvane-pdf.ppd")
    with open(PPD) as f:
        text = f.read()
    text = text.replace("*DefaultPDFVer: 1.2", "*DefaultPDFVer: 1.4")
    write(path, text)
    return path


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--raw-port", type=int, required=True)
    args = p.parse_args()
    d = os.path.abspath(args.dir)
    for need in (CUPSD, LPADMIN, BACKEND, PPD):
        if not os.path.exists(need):
            return report(d, "skip: %s is not installed" % need)
    if os.geteuid() != 0:
        return report(d, "skip: cupsd and the cups-pdf backend need root here")
    queue = "KelvanePDF%d" % os.getpid()
    pdf_conf = "/etc/cups/cups-pdf-%s.conf" % queue
    if not os.access("/etc/cups", os.W_OK):
        return report(d, "skip: /etc/cups is not writable for cups-pdf's settings")

    # Filters run as the scheduler's user (lp): they must reach and write these.
    os.chmod(d, 0o755)
    for sub in ("conf", "spool", "cache", "state", "log", "pdf", "pdfspool"):
        os.makedirs(os.path.join(d, sub), exist_ok=True)
    tmp = os.path.join(d, "tmp")
    os.makedirs(tmp, exist_ok=True)
    os.chmod(tmp, 0o1777)
    sock = os.path.join(d, "cups.sock")
    write(os.path.join(d, "conf", "cupsd.conf"), """\
Listen %s
Listen 127.0.0.1:%d
LogLevel debug
Browsing No
DefaultAuthType None
MaxJobs 0
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
""" % (sock, args.port))
    write(os.path.join(d, "conf", "cups-files.conf"), """\
ServerRoot {d}/conf
RequestRoot {d}/spool
CacheDir {d}/cache
StateDir {d}/state
TempDir {d}/tmp
AccessLog {d}/log/access_log
ErrorLog {d}/log/error_log
PageLog {d}/log/page_log
FileDevice Yes
SystemGroup root
""".format(d=d))
    write(pdf_conf, """\
Out {d}/pdf
AnonDirName {d}/pdf
Spool {d}/pdfspool
Log {d}/log
Grp root
PDFVer 1.4
TitlePref 0
Label 0
""".format(d=d))

    cupsd = None
    stopping = []

    def stop(*_):
        stopping.append(1)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        cupsd = subprocess.Popen(
            [CUPSD, "-f", "-c", os.path.join(d, "conf", "cupsd.conf"),
             "-s", os.path.join(d, "conf", "cups-files.conf")],
            stdout=open(os.path.join(d, "log", "cupsd.out"), "w"), stderr=subprocess.STDOUT)
        for _ in range(200):
            if os.path.exists(sock) or cupsd.poll() is not None:
                break
            time.sleep(0.05)
        if cupsd.poll() is not None or not os.path.exists(sock):
            return report(d, "skip: cupsd did not start (see %s/log)" % d)
        env = dict(os.environ, CUPS_SERVER=sock)
        raw_printer(args.raw_port, os.path.join(d, "raw.out"))
        out = open(os.path.join(d, "log", "lpadmin.out"), "w")
        steps = [
            [LPADMIN, "-p", queue, "-E", "-v", "cups-pdf:/" + queue, "-P", pdf_ppd(d),
             "-o", "pdftops-renderer-default=pdftocairo"],
            [LPADMIN, "-p", "KelvaneRaw", "-E", "-v",
             "socket://127.0.0.1:%d" % args.raw_port],
            [LPADMIN, "-d", queue],
        ]
        for step in steps:
            if subprocess.call(step, env=env, stdout=out, stderr=subprocess.STDOUT) != 0:
                return report(d, "skip: %s failed (see %s/log)" % (" ".join(step[:3]), d))
        write(os.path.join(d, "cupsd.pid"), "%d\n" % cupsd.pid)
        report(d, "ok " + queue)
        parent = os.getppid()
        # A test that died without stopping us is noticed by its absence.
        while not stopping and cupsd.poll() is None and os.getppid() == parent:
            time.sleep(0.1)
    finally:
        if cupsd and cupsd.poll() is None:
            os.kill(cupsd.pid, signal.SIGTERM)
            try:
                cupsd.wait(10)
            except subprocess.TimeoutExpired:
                cupsd.kill()
        if os.path.exists(pdf_conf):
            os.unlink(pdf_conf)
    return 0


if __name__ == "__main__":
    sys.exit(main())
