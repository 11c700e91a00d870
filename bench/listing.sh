#!/bin/bash
# Listing benchmark: `kivftp-cli --ls` (log in, LIST, parse, sort, print the
# remote pane) against `lftp -c 'cls -1'` (LIST, parse, sort, print names) of
# one 100,000-entry folder on a local vsftpd over loopback. The two alternate
# in every round; prints medians and the ratios of wall time and peak memory
# (/usr/bin/time -v). Not part of the test run.
#
#   bench/listing.sh [rounds] [entries]   (default 5 and 100000; run as root: vsftpd needs it)
#   KIV_BUILD=build-x bench/listing.sh    use another build folder
set -euo pipefail
ROUNDS=${1:-5}
ENTRIES=${2:-100000}
HERE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KIV_BUILD:-$HERE/build}
for tool in lftp vsftpd; do
  command -v "$tool" >/dev/null || command -v "/usr/sbin/$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh"; exit 1; }
done
KIV=$BUILD/app/kivftp-cli
if [ ! -x "$KIV" ]; then
  cmake -S "$HERE" -B "$BUILD" -G Ninja >/dev/null
  cmake --build "$BUILD" --target kivftp-cli
fi

WORK=$(mktemp -d /tmp/kiv-bench-XXXXXX)
ROOT=$WORK/root; APP=$WORK/app
mkdir -p "$ROOT/big" "$APP"
chmod 755 "$WORK"
SERVER_PID=
cleanup() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT

echo "making a folder of $ENTRIES entries ..."
/usr/bin/python3 - "$ROOT/big" "$ENTRIES" <<'PY'
import os, sys
folder, n = sys.argv[1], int(sys.argv[2])
for i in range(n):
    # varied names and a few folders, so sorting and both passes have work
    name = "entry_%06d_%s.%s" % ((i * 7919) % n, "x" * (i % 23), ("txt", "zip", "bin", "html")[i % 4])
    if i % 50 == 0:
        os.mkdir(os.path.join(folder, "dir_" + name))
    else:
        open(os.path.join(folder, name), "w").close()
PY

/usr/bin/python3 "$HERE/tests/servers/vsftpd_server.py" --root "$ROOT" > "$WORK/server.out" 2>&1 &
SERVER_PID=$!
for _ in $(seq 100); do grep -q '^PORT ' "$WORK/server.out" && break; sleep 0.1; done
PORT=$(awk '/^PORT/{print $2}' "$WORK/server.out")
[ -n "$PORT" ] || { cat "$WORK/server.out"; exit 1; }
URL=ftp://127.0.0.1:$PORT

# measure NAME COMMAND...: appends "wall_seconds peak_kib lines" to $WORK/NAME
measure() {
  local name=$1; shift
  /usr/bin/time -v -o "$WORK/time.txt" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" || { echo "$name failed:"; cat "$WORK/err.txt"; exit 1; }
  local lines; lines=$(wc -l < "$WORK/out.txt")
  awk -F': ' -v l="$lines" '/Elapsed \(wall clock\)/{n=split($2,t,":"); s=t[n]+(n>1?t[n-1]*60:0)+(n>2?t[n-2]*3600:0)}
              /Maximum resident/{m=$2} END{print s, m, l}' "$WORK/time.txt" >> "$WORK/$name"
}

for r in $(seq "$ROUNDS"); do
  echo "round $r/$ROUNDS"
  rm -rf "$APP/Temp"
  measure kiv env KIVFTP_APP_DIR="$APP" "$KIV" -q --ls "$URL/big/"
  measure lftp lftp -c "set ftp:passive-mode off; open -u anonymous,x $URL; cls -1 /big/"
done

median() { sort -n | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
col() { awk -v c="$2" '{print $c}' "$WORK/$1" | median; }
kt=$(col kiv 1); km=$(col kiv 2)
printf '\n%-6s %10s %10s %10s %12s %12s\n' "" "entries" "wall s" "peak MiB" "kiv/peer t" "kiv/peer mem"
for peer in kiv lftp; do
  t=$(col $peer 1); m=$(col $peer 2); l=$(col $peer 3)
  awk -v p="$peer" -v t="$t" -v m="$m" -v l="$l" -v kt="$kt" -v km="$km" \
    'BEGIN{printf "%-6s %10d %10.2f %10.1f %12.2f %12.2f\n", p, l, t, m/1024, kt/t, km/m}'
done
