#!/usr/bin/python3
"""A scripted FTP server on a free loopback port, for replies real servers never send.

Prints "PORT <n>" once it listens. Every command line received is printed as
"CMD <line>", every upload received on a data connection as "DATA <bytes>".
The script (JSON, --script FILE) says what to do on connect and per command:

  {"greeting": [actions],
   "commands": [{"match": "USER", "once": false, "actions": [actions]}, ...],
   "default": [actions]}

A rule matches when the command line starts with "match" (case-insensitive);
the first matching rule wins; a rule with "once" is dropped after use. A rule
with "if_flag": name matches only once an action has set that flag in the
session, one with "unless_flag": name only before.
Actions (run in order):
  {"send": text}            send text as is (include "\\r\\n" yourself)
  {"bytewise": text}        send text one byte per packet
  {"repeat": text, "count": n}  send text n times (an endless line, ...)
  {"sleep": seconds}
  {"close": true}           close the control connection (the session ends)
  {"hang": true}            answer nothing to this command
  {"pasv": text}            listen for a data connection; text may use {p1} {p2}
  {"data_open": true}       accept the passive connection or connect to the PORT address
  {"data_send": text}       send text on the data connection
  {"data_send_size": n}     send n bytes on the data connection
  {"data_recv": true}       read the data connection to its end ("DATA <n>")
  {"data_close": true}      close the data connection
  {"trickle": text, "every": s, "for": s}
                            send text again and again, every s seconds, until
                            "for" seconds have passed or the peer has gone
  {"data_trickle": n, "every": s, "for": s}
                            the same with n bytes on the data connection
                            (both take "count": at most that many sends)
  {"data_endless": text}    send text on the data connection until the peer
                            closes it (an endless listing)
A data action whose peer has gone ends quietly; the next actions still run.
  {"set_flag": name}        set a flag of this session (see "if_flag")
  {"data_send_hex": hex}    send the bytes written in hex on the data connection
  {"stranger_send": text, "from": addr}
                            from the local address addr, connect to the PORT
                            address first, send text and close: a third party
                            racing the server to the client's data port
One session at a time; the server serves sessions until terminated.
"""
import argparse
import json
import signal
import socket
import sys
import time


def out(text):
    print(text, flush=True)


class Session:
    def __init__(self, conn, script):
        self.conn = conn
        self.script = script
        self.rules = [dict(r) for r in script.get("commands", [])]
        self.pasv = None
        self.port_addr = None
        self.data = None
        self.open = True
        self.flags = set()

    def run_actions(self, actions):
        for a in actions:
            if not self.open:
                return
            self.run(a)

    def run(self, a):
        if "send" in a:
            self.conn.sendall(a["send"].encode("latin-1"))
        elif "bytewise" in a:
            for b in a["bytewise"].encode("latin-1"):
                self.conn.sendall(bytes([b]))
                time.sleep(0.001)
        elif "repeat" in a:
            chunk = a["repeat"].encode("latin-1")
            try:
                for _ in range(int(a["count"])):
                    self.conn.sendall(chunk)
            except OSError:
                self.open = False
        elif "sleep" in a:
            time.sleep(float(a["sleep"]))
        elif "close" in a:
            self.conn.close()
            self.open = False
        elif "hang" in a:
            pass
        elif "pasv" in a:
            if self.pasv:
                self.pasv.close()
            self.pasv = socket.socket()
            self.pasv.bind(("127.0.0.1", 0))
            self.pasv.listen(1)
            p = self.pasv.getsockname()[1]
            text = a["pasv"].replace("{p1}", str(p // 256)).replace("{p2}", str(p % 256))
            self.conn.sendall(text.encode("latin-1"))
        elif "data_open" in a:
            if self.pasv:
                self.pasv.settimeout(10)
                self.data, _ = self.pasv.accept()
                self.pasv.close()
                self.pasv = None
            elif self.port_addr:
                self.data = socket.create_connection(self.port_addr, timeout=10)
        elif "data_send" in a:
            self.data.sendall(a["data_send"].encode("latin-1"))
        elif "data_send_size" in a:
            n = int(a["data_send_size"])
            block = bytes(range(256)) * 256
            try:
                while n > 0:
                    self.data.sendall(block[:min(n, len(block))])
                    n -= min(n, len(block))
            except OSError:
                out("DATA GONE")
        elif "trickle" in a:
            self.repeat_for(lambda: self.conn.sendall(a["trickle"].encode("latin-1")), a)
        elif "data_trickle" in a:
            chunk = b"x" * int(a["data_trickle"])
            self.repeat_for(lambda: self.data.sendall(chunk), a)
        elif "data_endless" in a:
            chunk = a["data_endless"].encode("latin-1") * max(1, 65536 // len(a["data_endless"]))
            try:
                while True:
                    self.data.sendall(chunk)
            except OSError:
                out("DATA GONE")
        elif "data_recv" in a:
            total = bytearray()
            self.data.settimeout(10)
            while True:
                b = self.data.recv(65536)
                if not b:
                    break
                total += b
            out("DATA " + total.decode("latin-1"))
        elif "stranger_send" in a:
            stranger = socket.create_connection(self.port_addr, timeout=10,
                                                source_address=(a.get("from", "127.0.0.2"), 0))
            try:
                stranger.sendall(a["stranger_send"].encode("latin-1"))
            except OSError:
                pass
            time.sleep(0.2)
            stranger.close()
        elif "set_flag" in a:
            self.flags.add(a["set_flag"])
        elif "data_send_hex" in a:
            self.data.sendall(bytes.fromhex(a["data_send_hex"]))
        elif "data_close" in a:
            if self.data:
                self.data.close()
                self.data = None

    def repeat_for(self, send, a):
        end = time.time() + float(a.get("for", 60))
        left = int(a.get("count", -1))
        try:
            while time.time() < end and left != 0:
                left -= 1
                send()
                time.sleep(float(a.get("every", 1)))
        except OSError:
            out("GONE")

    def command(self, line):
        out("CMD " + line)
        out("CMDHEX " + line.encode("latin-1").hex())
        upper = line.upper()
        if upper.startswith("PORT "):
            nums = [int(x) for x in line[5:].split(",")]
            self.port_addr = ("%d.%d.%d.%d" % tuple(nums[:4]), nums[4] * 256 + nums[5])
        for rule in self.rules:
            if "if_flag" in rule and rule["if_flag"] not in self.flags:
                continue
            if "unless_flag" in rule and rule["unless_flag"] in self.flags:
                continue
            if upper.startswith(rule["match"].upper()):
                if rule.get("once"):
                    self.rules.remove(rule)
                self.run_actions(rule["actions"])
                return
        self.run_actions(self.script.get("default", [{"send": "502 Command not implemented.\r\n"}]))

    def serve(self):
        self.run_actions(self.script.get("greeting", [{"send": "220 Scripted server ready.\r\n"}]))
        buf = b""
        while self.open:
            try:
                chunk = self.conn.recv(4096)
            except OSError:
                break
            if not chunk:
                break
            buf += chunk
            while b"\n" in buf and self.open:
                line, buf = buf.split(b"\n", 1)
                self.command(line.rstrip(b"\r").decode("latin-1"))
        out("END")
        try:
            self.conn.close()
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    args = parser.parse_args()
    with open(args.script) as f:
        script = json.load(f)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(5)
    out("PORT %d" % server.getsockname()[1])
    while True:
        conn, _ = server.accept()
        try:
            Session(conn, script).serve()
        except OSError as e:
            out("ERROR " + str(e))


if __name__ == "__main__":
    main()
