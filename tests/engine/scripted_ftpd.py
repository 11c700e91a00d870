#!/usr/bin/python3
"""A tiny FTP control-connection server for replies real servers do not send.

Prints "PORT <n>" once it listens on 127.0.0.1, then answers every connection
with --greeting and each command with the reply given for its verb
(--reply VERB=TEXT, repeatable) or a default. Never opens data connections.
"""
import argparse
import socket
import sys
import threading

DEFAULTS = {
    "USER": "331 Password required.",
    "PASS": "230 Logged in.",
    "SYST": "215 UNIX Type: L8",
    "TYPE": "200 Type set.",
    "PWD": '257 "/" is the current directory.',
    "NOOP": "200 NOOP ok.",
    "QUIT": "221 Goodbye.",
}


def serve(conn, greeting, replies):
    with conn:
        conn.sendall((greeting + "\r\n").encode())
        if not greeting.startswith("220"):
            return
        buf = b""
        while True:
            data = conn.recv(4096)
            if not data:
                return
            buf += data
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                verb = line.decode(errors="replace").strip().split(" ", 1)[0].upper()
                conn.sendall((replies.get(verb, "502 Not implemented.") + "\r\n").encode())
                if verb == "QUIT":
                    return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--greeting", default="220 Scripted server ready.")
    parser.add_argument("--reply", action="append", default=[])
    args = parser.parse_args()
    replies = dict(DEFAULTS)
    for item in args.reply:
        verb, text = item.split("=", 1)
        replies[verb.upper()] = text

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, args.greeting, replies), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
