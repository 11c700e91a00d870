# Shared pieces of the benchmarks: a scratch folder that goes away, a local
# vsftpd on loopback, timing one command, and the tables of medians and ratios.
# Sourced by the scripts beside it; HERE must name the project folder.

# bench_require TOOL...: stops with a hint when a tool is missing.
bench_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || command -v "/usr/sbin/$tool" >/dev/null ||
      { echo "missing $tool: run scripts/install-deps.sh"; exit 1; }
  done
}

# bench_workdir: makes $WORK (readable by vsftpd's ftp account) and removes it,
# with the server, when the script ends.
bench_workdir() {
  WORK=$(mktemp -d /tmp/kiv-bench-XXXXXX)
  chmod 755 "$WORK"
  SERVER_PID=
  trap 'bench_cleanup' EXIT
}
bench_cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}

# start_vsftpd ROOT [OPTION...]: serves ROOT anonymously (the options go to
# tests/servers/vsftpd_server.py); sets PORT and URL.
start_vsftpd() {
  local root=$1; shift
  /usr/bin/python3 "$HERE/tests/servers/vsftpd_server.py" --root "$root" "$@" > "$WORK/server.out" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 100); do grep -q '^PORT ' "$WORK/server.out" && break; sleep 0.1; done
  PORT=$(awk '/^PORT/{print $2}' "$WORK/server.out")
  [ -n "$PORT" ] || { cat "$WORK/server.out"; exit 1; }
  URL=ftp://127.0.0.1:$PORT
}

# measure NAME COMMAND...: runs the command and appends "wall_seconds peak_kib
# output_lines cpu_seconds" (user + system) to $WORK/NAME; the command's
# standard output is $WORK/out.txt.
measure() {
  local name=$1; shift
  /usr/bin/time -v -o "$WORK/time.txt" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" ||
    { echo "$name failed:"; cat "$WORK/err.txt"; exit 1; }
  local lines; lines=$(wc -l < "$WORK/out.txt")
  awk -F': ' -v l="$lines" '/Elapsed \(wall clock\)/{n=split($2,t,":"); s=t[n]+(n>1?t[n-1]*60:0)+(n>2?t[n-2]*3600:0)}
              /User time \(seconds\)/{u=$2} /System time \(seconds\)/{y=$2}
              /Maximum resident/{m=$2} END{print s, m, l, u+y}' "$WORK/time.txt" >> "$WORK/$name"
}

median() { sort -n | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
# col NAME N: the median of column N of $WORK/NAME.
col() { awk -v c="$2" '{print $c}' "$WORK/$1" | median; }

# transfer_table: medians and our ratios for the kiv/curl/lftp _get and _put
# runs (PEERS names others); CPU is user + system time.
transfer_table() {
  local dir peer kt km kc t m c
  printf '\n%-10s %9s %9s %9s %11s %11s %12s\n' "" "wall s" "cpu s" "peak MiB" "kiv/peer t" "kiv/peer cpu" "kiv/peer mem"
  for dir in get put; do
    kt=$(col kiv_$dir 1); km=$(col kiv_$dir 2); kc=$(col kiv_$dir 4)
    for peer in ${PEERS:-kiv curl lftp}; do
      t=$(col ${peer}_$dir 1); m=$(col ${peer}_$dir 2); c=$(col ${peer}_$dir 4)
      awk -v p="$peer $dir" -v t="$t" -v m="$m" -v c="$c" -v kt="$kt" -v km="$km" -v kc="$kc" \
        'BEGIN{printf "%-10s %9.2f %9.2f %9.1f %11.2f %11.2f %12.2f\n", p, t, c, m/1024, kt/t, (c>0?kc/c:0), km/m}'
    done
  done
}

# make_big_file PATH: 1 GiB of random bytes (BENCH_BYTES for a quick run); sets
# SUM to its sha256.
make_big_file() {
  echo "making a test file of ${BENCH_BYTES:-1073741824} bytes ..."
  head -c "${BENCH_BYTES:-1073741824}" /dev/urandom > "$1"
  SUM=$(sha256sum < "$1" | cut -d' ' -f1)
}

# run_case NAME COMMAND...: one timed transfer into empty target folders
# ($LOCAL and $UPLOAD), with earlier writes flushed first.
run_case() {
  rm -f "$LOCAL"/* "$UPLOAD"/*
  sync
  measure "$@"
}

# same_as_source WHAT FILE: says whether FILE holds the bytes of the source
# file ($SUM, from make_big_file).
same_as_source() {
  if [ "$(sha256sum < "$2" | cut -d' ' -f1)" = "$SUM" ]; then echo "$1: identical"; else echo "$1: DIFFERENT"; fi
}
