#!/usr/bin/python3
"""vsftpd on a free loopback port for the tests (run as root).

Writes its own configuration into a temporary folder, starts vsftpd in the
foreground and prints "PORT <n>" once it accepts connections. Serves --root
read-only to anonymous ("anonymous", any password); the folder "upload" under
the root is created and given to the ftp account, so uploads go there.
"""
import argparse
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SETTINGS = """\
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port={port}
background=NO
anonymous_enable=YES
local_enable=NO
ftp_username=ftp
anon_root={root}
no_anon_password=YES
write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
anon_umask=022
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
secure_chroot_dir={empty}
port_enable={port_enable}
connect_from_port_20=NO
pasv_enable=YES
xferlog_enable=NO
dirmessage_enable=NO
"""


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--passive-only", action="store_true", help="refuse PORT (port_enable=NO)")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    ftp = pwd.getpwnam("ftp")
    # vsftpd refuses a root the session can write to; uploads go below it.
    os.chmod(root, 0o755)
    upload = os.path.join(root, "upload")
    os.makedirs(upload, exist_ok=True)
    os.chown(upload, ftp.pw_uid, ftp.pw_gid)
    os.chmod(upload, 0o755)

    work = tempfile.mkdtemp(prefix="kiv-vsftpd-")
    empty = os.path.join(work, "empty")
    os.mkdir(empty, 0o755)
    port = free_port()
    conf = os.path.join(work, "vsftpd.conf")
    with open(conf, "w") as f:
        f.write(SETTINGS.format(port=port, root=root, empty=empty,
                                port_enable="NO" if args.passive_only else "YES"))
    child = subprocess.Popen(["/usr/sbin/vsftpd", conf])

    def stop(*_):
        # vsftpd's listener takes seconds to honour SIGTERM; it holds no state
        # worth a graceful end, and its sessions end with their connections.
        # No wait() here: the main thread may be inside one (its lock is not
        # reentrant).
        child.kill()
        shutil.rmtree(work, ignore_errors=True)
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    for _ in range(200):
        if child.poll() is not None:
            print("vsftpd exited with %d" % child.returncode, file=sys.stderr, flush=True)
            shutil.rmtree(work, ignore_errors=True)
            sys.exit(1)
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            break
        except OSError:
            time.sleep(0.05)
    print("PORT %d" % port, flush=True)
    while child.poll() is None:
        time.sleep(0.2)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
