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

TLS_SETTINGS = """\
ssl_enable=YES
rsa_cert_file={cert}
rsa_private_key_file={key}
allow_anon_ssl=YES
force_anon_logins_ssl={force}
force_anon_data_ssl={force}
force_local_logins_ssl={force}
force_local_data_ssl={force}
require_ssl_reuse={reuse}
ssl_ciphers=HIGH
"""

# The server process's OpenSSL: nothing above TLS 1.2.
OPENSSL_TLS12 = """\
openssl_conf = default_conf

[default_conf]
ssl_conf = ssl_sect

[ssl_sect]
system_default = system_default_sect

[system_default_sect]
MaxProtocol = TLSv1.2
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
    parser.add_argument("--tls-cert", help="offer TLS with this certificate (PEM) ...")
    parser.add_argument("--tls-key", help="... and this key")
    parser.add_argument("--tls-required", action="store_true",
                        help="refuse logins and data connections in clear")
    parser.add_argument("--tls12", action="store_true",
                        help="at most TLS 1.2 (through OPENSSL_CONF: vsftpd 3.0.3 knows no setting for it)")
    parser.add_argument("--no-reuse", action="store_true", help="require_ssl_reuse=NO")
    parser.add_argument("--implicit", action="store_true", help="TLS from the first byte (implicit_ssl=YES)")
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
        if args.tls_cert:
            f.write(TLS_SETTINGS.format(cert=os.path.abspath(args.tls_cert), key=os.path.abspath(args.tls_key),
                                        force="YES" if args.tls_required else "NO",
                                        reuse="NO" if args.no_reuse else "YES"))
            if args.implicit:
                f.write("implicit_ssl=YES\n")
    env = dict(os.environ)
    if args.tls12:
        openssl_conf = os.path.join(work, "openssl.cnf")
        with open(openssl_conf, "w") as f:
            f.write(OPENSSL_TLS12)
        env["OPENSSL_CONF"] = openssl_conf
    child = subprocess.Popen(["/usr/sbin/vsftpd", conf], env=env)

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
