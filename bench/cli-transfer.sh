#!/bin/bash
# Console-front benchmark: kivftp-cli downloading a 1 GiB file to a new local
# file and uploading it, against curl and lftp on a local vsftpd over
# loopback. The three clients alternate in every round; the script prints
# medians and the ratios of wall time and peak memory (/usr/bin/time -v) and
# checks that our download and upload are byte-identical. kivftp-cli moves
# files in active mode, so the peers are run in active mode as well.
# Not part of the test run.
#
#   bench/cli-transfer.sh [rounds]       (default 5; run as root: vsftpd needs it)
#   KIV_BUILD=build-x bench/cli-transfer.sh   use another build folder
set -euo pipefail
ROUNDS=${1:-5}
HERE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KIV_BUILD:-$HERE/build}
source "$HERE/bench/common.sh"
bench_require curl lftp vsftpd
KIV=$BUILD/app/kivftp-cli
if [ ! -x "$KIV" ]; then
  cmake -S "$HERE" -B "$BUILD" -G Ninja >/dev/null
  cmake --build "$BUILD" --target kivftp-cli
fi

bench_workdir
ROOT=$WORK/root; LOCAL=$WORK/local; APP=$WORK/app
mkdir -p "$ROOT" "$LOCAL" "$APP"
make_big_file "$ROOT/big.bin"
start_vsftpd "$ROOT"
UPLOAD=$ROOT/upload
export KIVFTP_APP_DIR=$APP   # session.log and Temp of the console front

for r in $(seq "$ROUNDS"); do
  echo "round $r/$ROUNDS"
  run_case kiv_get  "$KIV" -q --timeout 0 --dir "$LOCAL" "$URL/big.bin"
  run_case curl_get curl -s -P - -o "$LOCAL/big.bin" "$URL/big.bin"
  run_case lftp_get lftp -e "set ftp:passive-mode off; get big.bin -o $LOCAL/big.bin; bye" -u anonymous,x "$URL"
  run_case kiv_put  "$KIV" -q --timeout 0 --put "$ROOT/big.bin" "$URL/upload/"
  run_case curl_put curl -s -P - -T "$ROOT/big.bin" "$URL/upload/big.bin"
  run_case lftp_put lftp -e "set ftp:passive-mode off; put $ROOT/big.bin -o upload/big.bin; bye" -u anonymous,x "$URL"
done

transfer_table

echo
rm -f "$LOCAL"/* "$UPLOAD"/*
"$KIV" -q --timeout 0 --dir "$LOCAL" "$URL/big.bin"
same_as_source download "$LOCAL/big.bin"
"$KIV" -q --timeout 0 --put "$ROOT/big.bin" "$URL/upload/"
same_as_source upload "$UPLOAD/big.bin"
