"""A real FTP client (Python's ftplib) for the FTP server tests.

usage: ftp_client.py ADDRESS:PORT USER OP...   (password in $FTP_PASSWORD)
Logs in to ADDRESS:PORT (USER "anonymous" for an anonymous login), then
runs each OP and prints one line for it: "ok DATA" or "refused CODE".
OPs: login, get:PATH, list:PATH, names:PATH, cwd:PATH, put:NAME, mkd:NAME,
dele:NAME, rename:FROM:TO, chmod:NAME, quote:LINE.
A login that fails prints "refused CODE" and stops.
"""

import ftplib
import io
import os
import sys


def run(ftp, op):
    verb, _, arg = op.partition(":")
    if verb == "get":
        data = io.BytesIO()
        ftp.retrbinary("RETR " + arg, data.write)
        return data.getvalue().decode("latin-1").strip()
    if verb == "list":
        lines = []
        ftp.retrlines("LIST " + arg if arg else "LIST", lines.append)
        return "|".join(lines)
    if verb == "names":
        return ",".join(sorted(ftp.nlst(arg) if arg else ftp.nlst()))
    if verb == "cwd":
        ftp.cwd(arg)
        return ftp.pwd()
    if verb == "put":
        ftp.storbinary("STOR " + arg, io.BytesIO(b"uploaded\n"))
        return "stored"
    if verb == "mkd":
        return ftp.mkd(arg)
    if verb == "dele":
        return ftp.delete(arg)
    if verb == "rename":
        old, _, new = arg.partition(":")
        return ftp.rename(old, new)
    if verb == "chmod":
        return ftp.sendcmd("SITE CHMOD 777 " + arg)
    if verb == "quote":
        return ftp.sendcmd(arg)
    raise ValueError(op)


def main():
    address, _, port = sys.argv[1].rpartition(":")
    user, ops = sys.argv[2], sys.argv[3:]
    ftp = ftplib.FTP(timeout=20)
    ftp.connect(address, int(port))
    try:
        ftp.login(user, os.environ.get("FTP_PASSWORD", ""))
    except ftplib.error_perm as e:
        print("refused %s" % str(e)[:3], flush=True)
        return
    for op in ops:
        try:
            print("ok %s" % run(ftp, op), flush=True)
        except ftplib.all_errors as e:
            print("refused %s" % str(e)[:3], flush=True)
    ftp.quit()


if __name__ == "__main__":
    main()
