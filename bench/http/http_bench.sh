#!/usr/bin/env bash
# HTTP timings against a local nginx, each beside its anchor in the same run, the two sides
# run alternately (medians of HTTP_REPS runs, 5 by default):
#   - 澄砾HTTP读文件 of a 200 MB file through eplhost, against a libcurl program writing the body
#     into one growing buffer (what an in-memory download does) and against
#     `curl -s -o /dev/null` (which writes the body nowhere); peak resident memory;
#   - 2 000 sequential 1 KB GETs through one eplhost script, each on a new connection, against a
#     plain libcurl loop with a fresh easy handle per request;
#   - both again in-process (bench/http/http_abi_bench.cpp): the command through its ABI entry
#     beside libcurl in the same process, bodies into memory;
#   - with a Windows build, the same two under Wine, against WinINet called directly.
# Usage: http_bench.sh LINUX_BIN_DIR BENCH_BIN_DIR [WINDOWS_BIN_DIR WINDOWS_BENCH_BIN_DIR]
# Environment: HTTP_BIG_MB (200) and HTTP_SMALL_COUNT (2000) size the two workloads; with
# BENCH_ROWS set, each figure is also appended there as a JSON line for the table
# (bench/table/report.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux_bin=$1 bench_bin=$2 windows_bin=${3:-} windows_bench_bin=${4:-}
work="$root/build/bench/http-run"
rm -rf "$work" && mkdir -p "$work/www" "$work/logs"
big_mb=${HTTP_BIG_MB:-200} count=${HTTP_SMALL_COUNT:-2000}
head -c "${big_mb}M" /dev/urandom >"$work/www/big.bin"
head -c 1024 /dev/urandom >"$work/www/small.bin"
chmod -R a+rX "$work"
big_bytes=$(stat -c %s "$work/www/big.bin")

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
error_log $work/logs/error.log;
pid $work/nginx.pid;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  keepalive_timeout 0;
  client_body_temp_path $work/tmp;
  proxy_temp_path $work/tmp;
  fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp;
  scgi_temp_path $work/tmp;
  server { listen 127.0.0.1:$port; root $work/www; }
}
CONF
mkdir -p "$work/tmp"
nginx -e "$work/logs/error.log" -p "$work" -c "$work/nginx.conf"
trap 'kill "$(cat "$work/nginx.pid")" 2>/dev/null || true' EXIT
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/small.bin" && break; sleep 0.1; done

big="http://127.0.0.1:$port/big.bin"
small="http://127.0.0.1:$port/small.bin"
reps=${HTTP_REPS:-5}
# Runs the two commands (separated by "--") alternately $reps times; prints the median seconds of
# the first, then of the second.
alternate() {
  local first=() second=() seen=0 a=() b=()
  for arg in "$@"; do
    if [ "$arg" = "--" ] && [ $seen = 0 ]; then seen=1; continue; fi
    if [ $seen = 0 ]; then first+=("$arg"); else second+=("$arg"); fi
  done
  for _ in $(seq "$reps"); do
    a+=("$(seconds_of "${first[@]}")")
    b+=("$(seconds_of "${second[@]}")")
  done
  printf '%s %s\n' "$(printf '%s\n' "${a[@]}" | sort -g | sed -n "$(((reps + 1) / 2))p")" \
    "$(printf '%s\n' "${b[@]}" | sort -g | sed -n "$(((reps + 1) / 2))p")"
}
seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l | sed "s/^\./0./"
}
# The median seconds of one command alone.
median_of() { alternate "$@" -- true | cut -d' ' -f1; }
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
ratio() { echo "scale=2; $1 / $2" | bc -l | sed "s/^\./0./"; }
# row TABLE WORKLOAD ANCHOR OURS THEIRS RATIO TARGET KIND OURS_VALUE MEMORY
row() {
  [ -n "${BENCH_ROWS:-}" ] || return 0
  printf '{"table":"%s","workload":"%s","anchor":"%s","ours":"%s","theirs":"%s","ratio":%s,"target":%s,"kind":"%s","ours_value":%s,"memory":"%s","ceiling":""}\n' \
    "$@" >>"$BENCH_ROWS"
}
mbps() { echo "scale=0; $big_bytes / 1048576 / $1" | bc -l; }

script="$work/small.jsonl"
for _ in $(seq "$count"); do
  printf '{"call":"PriskGetHttpFile","args":[{"text":"%s"}]}\n' "$small"
done >"$script"
if grep -q '"ok":false' <("$linux_bin/eplhost" run "$script" | head -n 1); then
  echo "http_bench: eplhost cannot fetch from nginx" >&2; exit 1
fi

echo "--- Linux build (libcurl) ---"
read -r t_mem t_ours < <(alternate "$bench_bin/curl_loop" --memory "$big" -- \
  "$linux_bin/eplhost" call --out /dev/null PriskGetHttpFile "$big")
read -r t_curl t_ours2 < <(alternate curl -s -o /dev/null "$big" -- \
  "$linux_bin/eplhost" call --out /dev/null PriskGetHttpFile "$big")
rss_ours=$(peak_kb "$linux_bin/eplhost" call --out /dev/null PriskGetHttpFile "$big")
rss_mem=$(peak_kb "$bench_bin/curl_loop" --memory "$big")
rss_x=$(ratio "$((rss_ours * 1024))" "$big_bytes")
printf '%s MB GET   libcurl into memory %5s s (%s MB/s)   eplhost %5s s (%s MB/s)   ratio %s (>= 1.0)\n' \
  "$big_mb" "$t_mem" "$(mbps "$t_mem")" "$t_ours" "$(mbps "$t_ours")" "$(ratio "$t_mem" "$t_ours")"
printf '%s MB GET   curl -o /dev/null %5s s (%s MB/s)   eplhost %5s s (%s MB/s)   ratio %s (>= 0.8)\n' \
  "$big_mb" "$t_curl" "$(mbps "$t_curl")" "$t_ours2" "$(mbps "$t_ours2")" "$(ratio "$t_curl" "$t_ours2")"
printf '%s MB GET   eplhost peak RSS %s MB = %s x the body (<= 1.3); libcurl into memory %s MB\n' \
  "$big_mb" "$((rss_ours / 1024))" "$rss_x" "$((rss_mem / 1024))"
row main "澄砾HTTP读文件, $big_mb MB from local nginx" "libcurl, write callback into one growing buffer" \
  "$(mbps "$t_ours") MB/s" "$(mbps "$t_mem") MB/s" "$(ratio "$t_mem" "$t_ours")" 1.0 ratio \
  "$(ratio "$t_mem" "$t_ours")" "$((rss_ours / 1024)) MB = $rss_x × body"
row main "澄砾HTTP读文件, $big_mb MB from local nginx" "curl -s -o /dev/null" "$(mbps "$t_ours2") MB/s" \
  "$(mbps "$t_curl") MB/s" "$(ratio "$t_curl" "$t_ours2")" 0.8 ratio "$(ratio "$t_curl" "$t_ours2")" ""
row main "澄砾HTTP读文件, $big_mb MB: peak memory" "libcurl, write callback into one growing buffer" \
  "$rss_x × body" "$(ratio "$((rss_mem * 1024))" "$big_bytes") × body" "$(ratio "$rss_mem" "$rss_ours")" \
  1.3 max "$rss_x" "$((rss_ours / 1024)) MB"
read -r t_loop t_runs < <(alternate "$bench_bin/curl_loop" "$small" "$count" -- \
  "$linux_bin/eplhost" run "$script")
printf '%s x 1 KB  libcurl loop %5s s   eplhost %5s s   rate ratio %s (report; the target is in-process)\n' \
  "$count" "$t_loop" "$t_runs" "$(ratio "$t_loop" "$t_runs")"
row main "$count sequential 1 KB GETs, new connection each" "libcurl loop, fresh easy handle per request" \
  "$(echo "scale=0; $count / $t_runs" | bc -l) GET/s" "$(echo "scale=0; $count / $t_loop" | bc -l) GET/s" \
  "$(ratio "$t_loop" "$t_runs")" 0 report "$(ratio "$t_loop" "$t_runs")" ""
echo "--- Linux build, in-process (the library through its ABI beside libcurl) ---"
"$bench_bin/http_abi_bench" --lib "$linux_bin/libpriskhttp.so" --reps "$reps" "$big" "$small" \
  "$count" "${BENCH_ROWS:-/dev/null}"

if [ -n "$windows_bin" ]; then
  echo "--- Windows build under Wine (WinINet) ---"
  wine_run="$root/cmake/wine-run"
  "$wine_run" "$windows_bin/eplhost.exe" call PriskGetHttpStatus "$small" >/dev/null  # warm the prefix
  w_direct=$(median_of "$wine_run" "$windows_bench_bin/wininet_fetch.exe" get "$big")
  w_ours=$(median_of "$wine_run" "$windows_bin/eplhost.exe" call --out NUL PriskGetHttpFile "$big")
  printf '%s MB GET   WinINet direct %5s s (%s MB/s)   eplhost.exe %5s s (%s MB/s)   ratio %s\n' \
    "$big_mb" "$w_direct" "$(mbps "$w_direct")" "$w_ours" "$(mbps "$w_ours")" "$(ratio "$w_direct" "$w_ours")"
  row wine "澄砾HTTP读文件, $big_mb MB from local nginx" "WinINet called directly" "$(mbps "$w_ours") MB/s" \
    "$(mbps "$w_direct") MB/s" "$(ratio "$w_direct" "$w_ours")" 0 report "$(ratio "$w_direct" "$w_ours")" ""
  w_loop=$(median_of "$wine_run" "$windows_bench_bin/wininet_fetch.exe" loop "$small" "$count")
  w_runs=$(median_of "$wine_run" "$windows_bin/eplhost.exe" run "$(winepath -w "$script" 2>/dev/null || echo "$script")")
  printf '%s x 1 KB  WinINet direct %5s s   eplhost.exe %5s s   ratio %s\n' \
    "$count" "$w_loop" "$w_runs" "$(ratio "$w_loop" "$w_runs")"
  row wine "$count sequential 1 KB GETs, new connection each" "WinINet called directly" \
    "$(echo "scale=0; $count / $w_runs" | bc -l) GET/s" "$(echo "scale=0; $count / $w_loop" | bc -l) GET/s" \
    "$(ratio "$w_loop" "$w_runs")" 0 report "$(ratio "$w_loop" "$w_runs")" ""
fi
