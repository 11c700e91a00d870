#!/usr/bin/python3
"""pyftpdlib on a free loopback port for the tests.

Prints "PORT <n>" once it listens, then serves until terminated.
User "user" / "pass" has full rights on --root; anonymous may read it.

Faults for the transfer tests (each happens once, on the first transfer it
applies to):

  --break-download NAME --after N   the first RETR of NAME stops after N bytes:
                                    the data connection closes and the reply is 426;
                                    the server first lets the client read what it
                                    sent (--pause seconds), as a real break would
  --break-upload NAME --after N     the first STOR of NAME stops after N bytes
  --always                          the breaks happen on every transfer, not once
  --at-position                     an upload breaks at file position N, wherever
                                    it started: a resumed one gets no further
  --drop-session                    a break closes the whole session, control
                                    connection included, as a server that goes away

TLS (pyftpdlib's TLS_FTPHandler, python3-openssl):

  --tls-cert FILE --tls-key FILE    offer AUTH TLS with this certificate
  --tls-required                    refuse USER and data connections in clear
  --tls-cut-data NAME               the RETR of NAME ends its data connection
                                    without close_notify (the TCP connection is
                                    simply closed), though it sent every byte
"""
import argparse
import logging
import os
import signal
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

FAULTS = {}  # (mode letter, base name) -> bytes to let through; removed once used
PAUSE = [0.5]
ALWAYS = [False]
AT_POSITION = [False]
DROP_SESSION = [False]


class BreakingFile:
    """Passes N bytes through, then fails like a disk error would."""

    def __init__(self, f, limit, session=None):
        self._session = session
        self._f = f
        self._left = limit
        self._limit = limit

    def read(self, size=-1):
        if self._left <= 0:
            time.sleep(PAUSE[0])
            self._drop()
            raise OSError(5, "simulated read failure")
        data = self._f.read(min(size, self._left) if size and size > 0 else self._left)
        self._left -= len(data)
        return data

    def write(self, data):
        if AT_POSITION[0]:
            self._left = self._limit - self._f.tell()
        if self._left <= 0:
            self._drop()
            raise OSError(5, "simulated write failure")
        part = data[: self._left]
        self._f.write(part)
        self._left -= len(part)
        if len(part) < len(data):
            self._f.flush()
            self._drop()
            raise OSError(5, "simulated write failure")
        return len(data)

    def _drop(self):
        if DROP_SESSION[0] and self._session is not None:
            self._session.close()

    def __getattr__(self, name):
        return getattr(self._f, name)


class FaultyFS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        key = ("w" if ("w" in mode or "+" in mode or "a" in mode) else "r", os.path.basename(filename))
        if key in FAULTS:
            limit = FAULTS[key] if ALWAYS[0] else FAULTS.pop(key)
            return BreakingFile(f, limit, self.cmd_channel)
        return f


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="pass")
    parser.add_argument("--no-anonymous", action="store_true")
    parser.add_argument("--anonymous-write", action="store_true")
    parser.add_argument("--auth-failed-timeout", type=float, default=0.1)
    parser.add_argument("--banner", default=None)
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--no-pasv", action="store_true", help="answer PASV and EPSV with 500")
    parser.add_argument("--no-port", action="store_true", help="answer PORT and EPRT with 500")
    parser.add_argument("--ipv6", action="store_true", help="listen on ::1 instead of 127.0.0.1")
    parser.add_argument("--throttle", type=int, default=0,
                        help="bytes per second of every data connection (0: no limit)")
    parser.add_argument("--break-download", default=None)
    parser.add_argument("--break-upload", default=None)
    parser.add_argument("--after", type=int, default=0)
    parser.add_argument("--pause", type=float, default=0.5)
    parser.add_argument("--always", action="store_true")
    parser.add_argument("--at-position", action="store_true")
    parser.add_argument("--drop-session", action="store_true")
    parser.add_argument("--tls-cert", default=None)
    parser.add_argument("--tls-key", default=None)
    parser.add_argument("--tls-required", action="store_true")
    parser.add_argument("--tls-cut-data", default=None)
    args = parser.parse_args()
    PAUSE[0] = args.pause
    ALWAYS[0] = args.always
    AT_POSITION[0] = args.at_position
    DROP_SESSION[0] = args.drop_session
    if args.break_download:
        FAULTS[("r", args.break_download)] = args.after
    if args.break_upload:
        FAULTS[("w", args.break_upload)] = args.after

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if not args.no_anonymous:
        authorizer.add_anonymous(args.root, perm="elradfmwMT" if args.anonymous_write else "elr")

    base = FTPHandler
    if args.tls_cert:
        from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
        base = TLS_FTPHandler
        base.certfile = args.tls_cert
        base.keyfile = args.tls_key
        base.tls_control_required = args.tls_required
        base.tls_data_required = args.tls_required
        if args.tls_cut_data:
            cut = args.tls_cut_data

            class CuttingDTP(TLS_DTPHandler):
                _kiv_cut = False

                def close(self):
                    # A cut stream: the socket goes without the TLS goodbye.
                    if CuttingDTP._kiv_cut:
                        self._ssl_established = False
                        CuttingDTP._kiv_cut = False
                    super().close()

            base.dtp_handler = CuttingDTP
            orig_retr = base.ftp_RETR

            def ftp_RETR(self, file):
                if os.path.basename(file) == cut:
                    CuttingDTP._kiv_cut = True
                else:
                    CuttingDTP._kiv_cut = False
                return orig_retr(self, file)

            base.ftp_RETR = ftp_RETR

    class Handler(base):
        pass

    def refuse(self, line):
        self.respond("500 Not allowed here.")

    if args.no_pasv:
        Handler.ftp_PASV = refuse
        Handler.ftp_EPSV = refuse
    if args.no_port:
        Handler.ftp_PORT = refuse
        Handler.ftp_EPRT = refuse
    handler = Handler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = args.auth_failed_timeout
    handler.permit_foreign_addresses = False
    if args.banner is not None:
        handler.banner = args.banner
    if FAULTS:
        handler.abstracted_fs = FaultyFS
        handler.use_sendfile = False  # every byte goes through the file object
    if args.throttle > 0:
        # Slow transfers let a test act while one runs.
        dtp = ThrottledDTPHandler
        dtp.read_limit = args.throttle
        dtp.write_limit = args.throttle
        handler.dtp_handler = dtp
        handler.use_sendfile = False  # sendfile() would pass the limit by

    logging.basicConfig(level=logging.INFO if args.verbose else logging.WARNING, stream=sys.stderr)
    server = FTPServer(("::1" if args.ipv6 else "127.0.0.1", 0), handler)
    signal.signal(signal.SIGTERM, lambda *_: server.close_all() or sys.exit(0))
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
