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
for tool in curl lftp vsftpd; do
  command -v "$tool" >/dev/null || command -v "/usr/sbin/$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh"; exit 1; }
done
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

WORK=$(mktemp -d /tmp/kiv-bench-XXXXXX)
ROOT=$WORK/root; LOCAL=$WORK/local
mkdir -p "$ROOT" "$LOCAL"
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
  measure kiv_get  "$KIV" get 127.0.0.1 "$PORT" anonymous x big.bin "$LOCAL/k.bin" --passive
  measure curl_get curl -s -o "$LOCAL/c.bin" "$URL/big.bin"
  measure lftp_get lftp -e "set ftp:passive-mode on; get big.bin -o $LOCAL/l.bin; bye" -u anonymous,x "$URL"
  measure kiv_put  "$KIV" put 127.0.0.1 "$PORT" anonymous x upload/k.bin "$ROOT/big.bin" --passive --block 20480
  measure curl_put curl -s -T "$ROOT/big.bin" "$URL/upload/c.bin"
  measure lftp_put lftp -e "set ftp:passive-mode on; put $ROOT/big.bin -o upload/l.bin; bye" -u anonymous,x "$URL"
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
