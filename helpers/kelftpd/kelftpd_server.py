"""The FTP server kelftpd runs: pyftpdlib confined to one directory.

Started by kelftpd with an argument vector:
    kelftpd_server.py --address A.B.C.D --port N --root DIR
and, on standard input, one line of JSON with the account:
    {"user": "", "password": "", "write": false}
An empty user serves anonymous logins, read-only. A user logs in with the
password given there; it is kept only as a salted scrypt hash and is never
written anywhere. Once listening it prints "listening ADDRESS PORT" on
standard output; the log (passwords masked by pyftpdlib) goes to standard
error. It ends when standard input closes or on SIGTERM.
"""

import argparse
import errno
import hashlib
import hmac
import json
import logging
import os
import signal
import sys
import threading

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

READ_ONLY = "elr"
READ_WRITE = "elradfmw"
MAX_ACCOUNT_LINE = 4096
FALLBACK_PORT = 2121


class ConfinedFS(AbstractedFS):
    """What a client sees of the served directory: entries that resolve
    inside it, listed without link targets."""

    readlink = None  # format_list shows no "-> target"

    def listdir(self, path):
        inside = []
        for name in super().listdir(path):
            if self.validpath(os.path.join(path, name)):
                inside.append(name)
        return inside

    def open(self, filename, mode):
        # Checked again here, whatever path led to the open.
        if not self.validpath(filename):
            raise OSError(errno.EACCES, "outside the served directory")
        return super().open(filename, mode)


class HashedAuthorizer(DummyAuthorizer):
    """One user whose password is kept as a salted hash."""

    def __init__(self):
        super().__init__()
        self._salt = os.urandom(16)
        self._digest = {}

    def _hash(self, password):
        return hashlib.scrypt(password.encode("utf-8"), salt=self._salt,
                              n=2 ** 14, r=8, p=1, dklen=32)

    def add_hashed_user(self, user, password, root, perm):
        self.add_user(user, "", root, perm=perm)
        self._digest[user] = self._hash(password)

    def validate_authentication(self, username, password, handler):
        if username not in self._digest and username == "anonymous" and self.has_user(username):
            return
        digest = self._digest.get(username)
        if digest is None or not hmac.compare_digest(digest, self._hash(password)):
            raise AuthenticationFailed("Authentication failed.")


def read_account():
    line = sys.stdin.readline(MAX_ACCOUNT_LINE)
    try:
        account = json.loads(line) if line.strip() else {}
    except ValueError:
        account = {}
    if not isinstance(account, dict):
        account = {}
    user = account.get("user") or ""
    password = account.get("password") or ""
    write = account.get("write") is True
    return str(user)[:64], str(password)[:256], write


def make_server(address, port, handler):
    try:
        return FTPServer((address, port), handler), port
    except PermissionError:
        if port >= 1024:
            raise
        return FTPServer((address, FALLBACK_PORT), handler), FALLBACK_PORT


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--root", required=True)
    args = parser.parse_args()

    user, password, write = read_account()
    root = os.path.realpath(args.root)
    authorizer = HashedAuthorizer()
    if user:
        authorizer.add_hashed_user(user, password, root, READ_WRITE if write else READ_ONLY)
    else:
        authorizer.add_anonymous(root, perm=READ_ONLY)
    password = None

    class Handler(FTPHandler):
        banner = "Kelvane FTP server ready."
        abstracted_fs = ConfinedFS
        # Data connections only back to the client itself (no FTP bounce).
        permit_foreign_addresses = False
        permit_privileged_ports = False
        max_login_attempts = 3

    Handler.authorizer = authorizer
    handler = Handler

    logging.basicConfig(stream=sys.stderr, level=logging.INFO, format="%(message)s")
    server, port = make_server(args.address, args.port, handler)
    server.max_cons = 32
    server.max_cons_per_ip = 8
    print("listening %s %d" % (args.address, port), flush=True)

    # Our parent going away closes standard input: then we go too.
    def wait_for_parent():
        while sys.stdin.read(1):
            pass
        os.kill(os.getpid(), signal.SIGTERM)

    threading.Thread(target=wait_for_parent, daemon=True).start()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    try:
        main()
    except OSError as e:
        print("failed %s" % (e.strerror or e), flush=True)
        sys.exit(1)
