#!/usr/bin/python3
"""Runs a command on a pseudo-terminal, as if a person sat at it.

usage: in_terminal.py ANSWER PROMPT -- COMMAND...
Types ANSWER and a line end once PROMPT has appeared, prints everything the
terminal showed, and exits with the command's exit status. Gives up after 30 s.
"""
import os
import pty
import select
import sys
import time


def main():
    answer, prompt = sys.argv[1].encode(), sys.argv[2].encode()
    command = sys.argv[sys.argv.index("--") + 1:]
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(command[0], command)
    shown = b""
    answered = False
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        if not answered and prompt in shown:
            os.write(fd, answer + b"\n")
            answered = True
    else:
        os.kill(pid, 9)
    _, status = os.waitpid(pid, 0)
    sys.stdout.write(shown.decode("utf-8", "replace"))
    sys.exit(os.waitstatus_to_exitcode(status) if hasattr(os, "waitstatus_to_exitcode") else status >> 8)


if __name__ == "__main__":
    main()
