#!/bin/bash
# FTP over TLS: kivftp-cli against curl --ssl-reqd on the same local vsftpd
# (TLS required, data connections must resume the control session), a 1 GiB
# download to a new local file and the upload of it, passive mode for both.
# The two alternate in every round; the script prints medians and the ratios
# of wall time, CPU time (user + system) and peak memory, and checks that our
# copies are byte-identical. The certificate is made for the run.
# Not part of the test run.
#
#   bench/tls-transfer.sh [rounds]       (default 5; run as root: vsftpd needs it)
#   KIV_BUILD=build-x bench/tls-transfer.sh   use another build folder
#   BENCH_BYTES=100000000 bench/tls-transfer.sh   a smaller file for a quick look
set -euo pipefail
ROUNDS=${1:-5}
HERE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KIV_BUILD:-$HERE/build}
source "$HERE/bench/common.sh"
bench_require curl vsftpd openssl
KIV=$BUILD/app/kivftp-cli
if [ ! -x "$KIV" ]; then
  cmake -S "$HERE" -B "$BUILD" -G Ninja >/dev/null
  cmake --build "$BUILD" --target kivftp-cli
fi

bench_workdir
ROOT=$WORK/root; LOCAL=$WORK/local; APP=$WORK/app; CERT=$WORK/cert
mkdir -p "$ROOT" "$LOCAL" "$APP"
/usr/bin/python3 "$HERE/tests/servers/make_cert.py" --out "$CERT" >/dev/null
make_big_file "$ROOT/big.bin"
start_vsftpd "$ROOT" --tls-cert "$CERT/cert.pem" --tls-key "$CERT/key.pem" --tls-required
UPLOAD=$ROOT/upload
export KIVFTP_APP_DIR=$APP   # session.log and Temp of the console front
KIV_TLS=(--ftps --ca-file "$CERT/ca.pem")
CURL_TLS=(--ssl-reqd --cacert "$CERT/ca.pem")

for r in $(seq "$ROUNDS"); do
  echo "round $r/$ROUNDS"
  run_case kiv_get  "$KIV" -q --timeout 0 "${KIV_TLS[@]}" --dir "$LOCAL" "$URL/big.bin"
  run_case curl_get curl -s "${CURL_TLS[@]}" -o "$LOCAL/big.bin" "$URL/big.bin"
  run_case kiv_put  "$KIV" -q --timeout 0 "${KIV_TLS[@]}" --put "$ROOT/big.bin" "$URL/upload/"
  run_case curl_put curl -s "${CURL_TLS[@]}" -T "$ROOT/big.bin" "$URL/upload/big.bin"
done

PEERS="kiv curl" transfer_table

echo
rm -f "$LOCAL"/* "$UPLOAD"/*
"$KIV" -q --timeout 0 "${KIV_TLS[@]}" --dir "$LOCAL" "$URL/big.bin"
same_as_source download "$LOCAL/big.bin"
"$KIV" -q --timeout 0 "${KIV_TLS[@]}" --put "$ROOT/big.bin" "$URL/upload/"
same_as_source upload "$UPLOAD/big.bin"
