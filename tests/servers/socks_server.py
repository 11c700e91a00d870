#!/usr/bin/python3
"""Debian's microsocks (a SOCKS5 server) on a free loopback port for the tests.

Prints "PORT <n>" once the server accepts connections, then runs until
terminated. microsocks itself prints one line per connection it carried
("client[..] 127.0.0.1: connected to HOST:PORT"); tests count those.
--user/--password switch on user/password authentication.
"""
import argparse
import signal
import socket
import subprocess
import sys
import time


def free_port():
    with socket.socket(socket.AF_INET6 if ":" in LISTEN else socket.AF_INET) as s:
        s.bind((LISTEN, 0))
        return s.getsockname()[1]


LISTEN = "127.0.0.1"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--listen", default="127.0.0.1", help="the address to listen on (::1 for IPv6)")
    args = parser.parse_args()
    global LISTEN
    LISTEN = args.listen

    port = free_port()
    cmd = ["microsocks", "-i", LISTEN, "-p", str(port)]
    if args.user:
        cmd += ["-u", args.user, "-P", args.password or ""]
    child = subprocess.Popen(cmd, stdout=sys.stdout, stderr=sys.stderr)
    signal.signal(signal.SIGTERM, lambda *_: (child.terminate(), sys.exit(0)))

    deadline = time.time() + 10
    while time.time() < deadline and child.poll() is None:
        try:
            with socket.create_connection((LISTEN, port), timeout=1) as probe:
                # Say goodbye politely: an empty greeting ends the session.
                probe.shutdown(socket.SHUT_WR)
            break
        except OSError:
            time.sleep(0.05)
    else:
        sys.exit("microsocks did not start")
    print("PORT %d" % port, flush=True)
    child.wait()


if __name__ == "__main__":
    main()
