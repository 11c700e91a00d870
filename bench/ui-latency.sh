#!/bin/bash
# How responsive the window stays while it works: the real main window
# (offscreen) downloads a 1 GiB file through the transfer queue from a local
# vsftpd with the session log on, while a 1 ms timer records how late the
# event loop comes round. Prints the longest gap and the 99th percentile next
# to the console front's time for the same download. Not part of the test run.
#
#   bench/ui-latency.sh            (run as root: vsftpd needs it)
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KIV_BUILD:-$HERE/build}
source "$HERE/bench/common.sh"
bench_require vsftpd
cmake --build "$BUILD" --target kivftp-ui-latency kivftp-cli >/dev/null

bench_workdir
ROOT=$WORK/root; LOCAL=$WORK/local; APP=$WORK/app
mkdir -p "$ROOT" "$LOCAL" "$APP"
make_big_file "$ROOT/big.bin"
start_vsftpd "$ROOT"

echo "window (offscreen), 1 GiB through the queue:"
QT_QPA_PLATFORM=offscreen "$BUILD/tests/shell/kivftp-ui-latency" "$URL/" big.bin "$LOCAL"
[ "$(sha256sum < "$LOCAL/big.bin" | cut -d' ' -f1)" = "$SUM" ] && echo "window download: identical" ||
  echo "window download: DIFFERENT"
rm -f "$LOCAL"/*
sync
start=$(date +%s.%N)
KIVFTP_APP_DIR=$APP "$BUILD/app/kivftp-cli" -q --timeout 0 --dir "$LOCAL" "$URL/big.bin"
end=$(date +%s.%N)
echo "console front, same download: $(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.2f", b-a}') s"
