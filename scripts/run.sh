#!/bin/bash
# Installs what is missing, builds, and opens the KivFTP window.
#
#   scripts/run.sh                 a demo pyftpdlib server on loopback (a few files in a
#                                  temporary folder), and the window connected to it
#   scripts/run.sh ftp://...       the window, opening that address
#
# Without a display: xvfb-run -a scripts/run.sh, or the console front build/app/kivftp-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
APP=build/app/kivftp

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display; run 'xvfb-run -a scripts/run.sh' or the console front build/app/kivftp-cli" >&2
  exit 1
fi

if [ $# -gt 0 ]; then
  exec "$APP" "$@"
fi

demo_root=$(mktemp -d)
port_file=$(mktemp)
trap 'kill "${server_pid:-}" 2>/dev/null || true; rm -rf "$demo_root" "$port_file"' EXIT
mkdir -p "$demo_root/pub/docs"
echo "Welcome to the KivFTP demo server." > "$demo_root/README.txt"
head -c 200000 /dev/urandom > "$demo_root/pub/sample.bin"
head -c 20000000 /dev/urandom > "$demo_root/pub/large.bin"
printf 'line one\nline two\n' > "$demo_root/pub/docs/notes.txt"

/usr/bin/python3 tests/servers/pyftpd_server.py --root "$demo_root" > "$port_file" &
server_pid=$!
for _ in $(seq 50); do
  grep -q '^PORT ' "$port_file" 2>/dev/null && break
  sleep 0.1
done
port=$(sed -n 's/^PORT //p' "$port_file")
echo "demo server on 127.0.0.1:$port (user 'user', password 'pass')" >&2
"$APP" "ftp://user:pass@127.0.0.1:$port/pub/"
