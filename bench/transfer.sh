#!/bin/bash
# Transfer benchmark: KivFTP's FTP client (kiv-ftp-transfer) against curl and
# lftp on a local vsftpd over loopback. Downloads a 1 GiB file to a new local
# file and uploads one, alternating the three clients in every round, and
# prints medians and the ratios of wall time and peak memory (/usr/bin/time -v).
# Then checks byte-identity (sha256) of our download and upload in active and
# passive mode. Not part of the test run.
#
#   bench/transfer.sh [rounds]      (default 5; run as root: vsftpd needs it)
#   KIV_BUILD=build-x bench/transfer.sh   use another build folder
set -euo pipefail
ROUNDS=${1:-5}
HERE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KIV_BUILD:-$HERE/build}
source "$HERE/bench/common.sh"
bench_require curl lftp vsftpd
find_tool() {
  for f in "$BUILD/src/ftpclient/kiv-ftp-transfer" "$BUILD/ftpclient/kiv-ftp-transfer"; do
    [ -x "$f" ] && { echo "$f"; return; }
  done
}
KIV=$(find_tool)
if [ -z "$KIV" ]; then
  cmake -S "$HERE" -B "$BUILD" -G Ninja >/dev/null
  cmake --build "$BUILD" --target kiv-ftp-transfer
  KIV=$(find_tool)
fi

bench_workdir
ROOT=$WORK/root; LOCAL=$WORK/local
mkdir -p "$ROOT" "$LOCAL"
make_big_file "$ROOT/big.bin"
start_vsftpd "$ROOT"
UPLOAD=$ROOT/upload

for r in $(seq "$ROUNDS"); do
  echo "round $r/$ROUNDS"
  run_case kiv_get  "$KIV" get 127.0.0.1 "$PORT" anonymous x big.bin "$LOCAL/k.bin" --passive
  run_case curl_get curl -s -o "$LOCAL/c.bin" "$URL/big.bin"
  run_case lftp_get lftp -e "set ftp:passive-mode on; get big.bin -o $LOCAL/l.bin; bye" -u anonymous,x "$URL"
  run_case kiv_put  "$KIV" put 127.0.0.1 "$PORT" anonymous x upload/k.bin "$ROOT/big.bin" --passive --block 20480
  run_case curl_put curl -s -T "$ROOT/big.bin" "$URL/upload/c.bin"
  run_case lftp_put lftp -e "set ftp:passive-mode on; put $ROOT/big.bin -o upload/l.bin; bye" -u anonymous,x "$URL"
done

transfer_table

echo
echo "byte-identity of our transfers (sha256):"
for mode in active passive; do
  flag=; [ $mode = passive ] && flag=--passive
  rm -f "$LOCAL"/* "$UPLOAD"/*
  "$KIV" get 127.0.0.1 "$PORT" anonymous x big.bin "$LOCAL/k.bin" $flag
  "$KIV" put 127.0.0.1 "$PORT" anonymous x upload/k.bin "$ROOT/big.bin" $flag --block 20480
  g=$(sha256sum < "$LOCAL/k.bin" | cut -d' ' -f1); p=$(sha256sum < "$UPLOAD/k.bin" | cut -d' ' -f1)
  [ "$g" = "$SUM" ] && echo "  $mode download: identical" || { echo "  $mode download: DIFFERENT"; exit 1; }
  [ "$p" = "$SUM" ] && echo "  $mode upload:   identical" || { echo "  $mode upload:   DIFFERENT"; exit 1; }
done
