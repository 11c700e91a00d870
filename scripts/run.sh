#!/bin/bash
# Installs what is missing, builds, and runs KivFTP.
#
# The window is not built yet, so this runs the console front of the engine:
# with an ftp:// address it connects there; without one it starts a demo
# pyftpdlib server on loopback (a few files in a temporary folder), connects
# to it, lists it, and stops the server again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
CLI=build/app/kivftp-cli

if [ $# -gt 0 ]; then
  exec "$CLI" "$@"
fi

demo_root=$(mktemp -d)
port_file=$(mktemp)
trap 'kill "${server_pid:-}" 2>/dev/null || true; rm -rf "$demo_root" "$port_file"' EXIT
mkdir -p "$demo_root/pub/docs"
echo "Welcome to the KivFTP demo server." > "$demo_root/README.txt"
head -c 200000 /dev/urandom > "$demo_root/pub/sample.bin"
printf 'line one\nline two\n' > "$demo_root/pub/docs/notes.txt"

/usr/bin/python3 tests/servers/pyftpd_server.py --root "$demo_root" > "$port_file" &
server_pid=$!
for _ in $(seq 50); do
  grep -q '^PORT ' "$port_file" 2>/dev/null && break
  sleep 0.1
done
port=$(sed -n 's/^PORT //p' "$port_file")
echo "demo server on 127.0.0.1:$port (user 'user', password 'pass')" >&2
extra=()
"$CLI" --help 2>&1 | grep -q -- '--ls' && extra+=(--ls)
"$CLI" "${extra[@]}" "ftp://user:pass@127.0.0.1:$port/"
