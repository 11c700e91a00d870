#!/bin/bash
# How responsive the window stays while it works. The real main window
# (offscreen) against a local vsftpd, with the session log on, while a 1 ms
# timer records how late the event loop comes round:
#   - a 1 GiB download and upload through the transfer queue,
#   - a remote folder of 100,000 entries, listed from the server,
#   - a local folder of 100,000 files.
# Each prints its wall time with the longest gap and the 99th percentile,
# beside the console front's time for the same download and listing.
# Not part of the test run.
#
#   bench/ui-latency.sh            (run as root: vsftpd needs it; BENCH_BYTES and
#                                   BENCH_ENTRIES make a quicker run)
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KIV_BUILD:-$HERE/build}
ENTRIES=${BENCH_ENTRIES:-100000}
source "$HERE/bench/common.sh"
bench_require vsftpd
cmake --build "$BUILD" --target kivftp-ui-latency kivftp-cli >/dev/null
TOOL=$BUILD/tests/shell/kivftp-ui-latency

bench_workdir
ROOT=$WORK/root; LOCAL=$WORK/local; APP=$WORK/app; MANY=$WORK/many
mkdir -p "$ROOT/many" "$LOCAL" "$APP" "$MANY"
make_big_file "$ROOT/big.bin"
echo "making $ENTRIES files on each side ..."
(cd "$ROOT/many" && seq -f "file-%06g.dat" "$ENTRIES" | xargs touch)
(cd "$MANY" && seq -f "local-%06g.dat" "$ENTRIES" | xargs touch)
start_vsftpd "$ROOT"
export QT_QPA_PLATFORM=offscreen

seconds() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", b-a}'; }
# window_seconds FILE: the wall time the tool printed; ratio A B: A/B.
window_seconds() { sed -n 's/^[^:]*: \([0-9.]*\) s,.*/\1/p' "$1" | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a/b}'; }

# Every run starts with the page cache written back, so that none pays for
# the writing of the one before.
echo
sync
"$TOOL" download "$URL/" big.bin "$LOCAL" | tee "$WORK/window.txt"
WINDOW_GET=$(window_seconds "$WORK/window.txt")
[ "$(sha256sum < "$LOCAL/big.bin" | cut -d' ' -f1)" = "$SUM" ] && echo "  window download: identical" ||
  echo "  window download: DIFFERENT"
rm -f "$LOCAL"/*; sync
t0=$(date +%s.%N)
KIVFTP_APP_DIR=$APP "$BUILD/app/kivftp-cli" -q --timeout 0 --dir "$LOCAL" "$URL/big.bin"
CONSOLE_GET=$(seconds "$t0" "$(date +%s.%N)")
echo "  console front, same download: $CONSOLE_GET s (connect and login included); window/console $(ratio "$WINDOW_GET" "$CONSOLE_GET")"

echo
"$TOOL" remote-list "$URL/" /many
t0=$(date +%s.%N)
KIVFTP_APP_DIR=$APP "$BUILD/app/kivftp-cli" -q --timeout 0 --ls "$URL/many/" > /dev/null
echo "  console front --ls of the same folder: $(seconds "$t0" "$(date +%s.%N)") s"

echo
"$TOOL" local-list "$MANY"

echo
rm -f "$ROOT/upload/big.bin"; sync
"$TOOL" upload "$URL/upload/" "$ROOT/big.bin" | tee "$WORK/window.txt"
WINDOW_PUT=$(window_seconds "$WORK/window.txt")
[ "$(sha256sum < "$ROOT/upload/big.bin" | cut -d' ' -f1)" = "$SUM" ] && echo "  window upload: identical" ||
  echo "  window upload: DIFFERENT"
rm -f "$ROOT/upload/big.bin"; sync
t0=$(date +%s.%N)
KIVFTP_APP_DIR=$APP "$BUILD/app/kivftp-cli" -q --timeout 0 --put "$ROOT/big.bin" "$URL/upload/"
CONSOLE_PUT=$(seconds "$t0" "$(date +%s.%N)")
echo "  console front, same upload: $CONSOLE_PUT s (connect and login included); window/console $(ratio "$WINDOW_PUT" "$CONSOLE_PUT")"
