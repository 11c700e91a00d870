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
for tool in curl lftp; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh"; exit 1; }
done
[ -x /usr/sbin/vsftpd ] || { echo "missing vsftpd: run scripts/install-deps.sh"; exit 1; }
KIV=$BUILD/app/kivftp-cli
if [ ! -x "$KIV" ]; then
  cmake -S "$HERE" -B "$BUILD" -G Ninja >/dev/null
  cmake --build "$BUILD" --target kivftp-cli
fi

WORK=$(mktemp -d /tmp/kiv-cli-bench-XXXXXX)
ROOT=$WORK/root; LOCAL=$WORK/local; APP=$WORK/app
mkdir -p "$ROOT" "$LOCAL" "$APP"
chmod 755 "$WORK"
SERVER_PID=
cleanup() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT

echo "making a 1 GiB test file ..."
head -c 1073741824 /dev/urandom > "$ROOT/big.bin"
SUM=$(sha256sum < "$ROOT/big.bin" | cut -d' ' -f1)

/usr/bin/python3 "$HERE/tests/servers/vsftpd_server.py" --root "$ROOT" > "$WORK/server.out" 2>&1 &
SERVER_PID=$!
for _ in $(seq 100); do grep -q '^PORT ' "$WORK/server.out" && break; sleep 0.1; done
PORT=$(awk '/^PORT/{print $2}' "$WORK/server.out")
[ -n "$PORT" ] || { cat "$WORK/server.out"; exit 1; }
URL=ftp://127.0.0.1:$PORT
UPLOAD=$ROOT/upload
export KIVFTP_APP_DIR=$APP   # session.log and Temp of the console front

# measure NAME COMMAND...: appends "wall_seconds peak_kib" to $WORK/NAME
measure() {
  local name=$1; shift
  rm -f "$LOCAL"/* "$UPLOAD"/*
  sync
  /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/err.txt" || { echo "$name failed:"; cat "$WORK/err.txt"; exit 1; }
  awk -F': ' '/Elapsed \(wall clock\)/{n=split($2,t,":"); s=t[n]+(n>1?t[n-1]*60:0)+(n>2?t[n-2]*3600:0)}
              /Maximum resident/{m=$2} END{print s, m}' "$WORK/time.txt" >> "$WORK/$name"
}

for r in $(seq "$ROUNDS"); do
  echo "round $r/$ROUNDS"
  measure kiv_get  "$KIV" -q --timeout 0 --dir "$LOCAL" "$URL/big.bin"
  measure curl_get curl -s -P - -o "$LOCAL/big.bin" "$URL/big.bin"
  measure lftp_get lftp -e "set ftp:passive-mode off; get big.bin -o $LOCAL/big.bin; bye" -u anonymous,x "$URL"
  measure kiv_put  "$KIV" -q --timeout 0 --put "$ROOT/big.bin" "$URL/upload/"
  measure curl_put curl -s -P - -T "$ROOT/big.bin" "$URL/upload/big.bin"
  measure lftp_put lftp -e "set ftp:passive-mode off; put $ROOT/big.bin -o upload/big.bin; bye" -u anonymous,x "$URL"
done

median() { sort -n | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
col() { awk -v c="$2" '{print $c}' "$WORK/$1" | median; }
printf '\n%-10s %12s %12s %12s %12s\n' "" "wall s" "peak MiB" "kiv/peer t" "kiv/peer mem"
for dir in get put; do
  kt=$(col kiv_$dir 1); km=$(col kiv_$dir 2)
  for peer in kiv curl lftp; do
    t=$(col ${peer}_$dir 1); m=$(col ${peer}_$dir 2)
    awk -v p="$peer $dir" -v t="$t" -v m="$m" -v kt="$kt" -v km="$km" \
      'BEGIN{printf "%-10s %12.2f %12.1f %12.2f %12.2f\n", p, t, m/1024, kt/t, km/m}'
  done
done

echo
rm -f "$LOCAL"/* "$UPLOAD"/*
"$KIV" -q --timeout 0 --dir "$LOCAL" "$URL/big.bin"
[ "$(sha256sum < "$LOCAL/big.bin" | cut -d' ' -f1)" = "$SUM" ] && echo "download: identical" || echo "download: DIFFERENT"
"$KIV" -q --timeout 0 --put "$ROOT/big.bin" "$URL/upload/"
[ "$(sha256sum < "$UPLOAD/big.bin" | cut -d' ' -f1)" = "$SUM" ] && echo "upload: identical" || echo "upload: DIFFERENT"
