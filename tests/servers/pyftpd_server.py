#!/usr/bin/python3
"""pyftpdlib on a free loopback port for the tests.

Prints "PORT <n>" once it listens, then serves until terminated.
User "user" / "pass" has full rights on --root; anonymous may read it.
"""
import argparse
import logging
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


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
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if not args.no_anonymous:
        authorizer.add_anonymous(args.root, perm="elradfmwMT" if args.anonymous_write else "elr")

    class Handler(FTPHandler):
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
    if args.throttle > 0:
        # Slow transfers let a test act while one runs.
        dtp = ThrottledDTPHandler
        dtp.read_limit = args.throttle
        dtp.write_limit = args.throttle
        handler.dtp_handler = dtp

    logging.basicConfig(level=logging.INFO if args.verbose else logging.WARNING, stream=sys.stderr)
    server = FTPServer(("::1" if args.ipv6 else "127.0.0.1", 0), handler)
    signal.signal(signal.SIGTERM, lambda *_: server.close_all() or sys.exit(0))
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
