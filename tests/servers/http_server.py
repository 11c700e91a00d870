#!/usr/bin/python3
"""Python's own http.server on a free loopback port, serving --root.

Prints "PORT <n>" once the server listens, then serves until terminated;
every request is logged on stderr.
"""
import argparse
import functools
import http.server
import signal
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    args = parser.parse_args()

    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
