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
source "$HERE/bench/common.sh"
bench_require lftp vsftpd
KIV=$BUILD/app/kivftp-cli
if [ ! -x "$KIV" ]; then
  cmake -S "$HERE" -B "$BUILD" -G Ninja >/dev/null
  cmake --build "$BUILD" --target kivftp-cli
fi

bench_workdir
ROOT=$WORK/root; APP=$WORK/app
mkdir -p "$ROOT/big" "$APP"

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

start_vsftpd "$ROOT"

for r in $(seq "$ROUNDS"); do
  echo "round $r/$ROUNDS"
  rm -rf "$APP/Temp"
  measure kiv env KIVFTP_APP_DIR="$APP" "$KIV" -q --ls "$URL/big/"
  measure lftp lftp -c "set ftp:passive-mode off; open -u anonymous,x $URL; cls -1 /big/"
done

kt=$(col kiv 1); km=$(col kiv 2)
printf '\n%-6s %10s %10s %10s %12s %12s\n' "" "entries" "wall s" "peak MiB" "kiv/peer t" "kiv/peer mem"
for peer in kiv lftp; do
  t=$(col $peer 1); m=$(col $peer 2); l=$(col $peer 3)
  awk -v p="$peer" -v t="$t" -v m="$m" -v l="$l" -v kt="$kt" -v km="$km" \
    'BEGIN{printf "%-6s %10d %10.2f %10.1f %12.2f %12.2f\n", p, l, t, m/1024, kt/t, km/m}'
done
