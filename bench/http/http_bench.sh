#!/usr/bin/env bash
# Whole-process HTTP timings against a local nginx, each beside its anchor in the same run:
#   - 澄砾HTTP读文件 of a 200 MB file through eplhost, against `curl -s -o /dev/null`
#     (throughput and peak resident memory);
#   - 2 000 sequential 1 KB GETs through one eplhost script, each on a new connection, against a
#     plain libcurl loop with a fresh easy handle per request;
#   - with a Windows build, the same two under Wine, against WinINet called directly.
# Usage: http_bench.sh LINUX_BIN_DIR BENCH_BIN_DIR [WINDOWS_BIN_DIR WINDOWS_BENCH_BIN_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux_bin=$1 bench_bin=$2 windows_bin=${3:-} windows_bench_bin=${4:-}
work="$root/build/bench/http-run"
rm -rf "$work" && mkdir -p "$work/www" "$work/logs"
head -c 200M /dev/urandom >"$work/www/big.bin"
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
# The fastest of three runs, in seconds.
best_of_3() {
  local best=""
  for _ in 1 2 3; do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  echo "$best"
}
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
ratio() { echo "scale=2; $1 / $2" | bc -l; }
mbps() { echo "scale=0; $big_bytes / 1048576 / $1" | bc -l; }

script="$work/small.jsonl"
for _ in $(seq 2000); do
  printf '{"call":"PriskGetHttpFile","args":[{"text":"%s"}]}\n' "$small"
done >"$script"
if grep -q '"ok":false' <("$linux_bin/eplhost" run "$script" | head -n 1); then
  echo "http_bench: eplhost cannot fetch from nginx" >&2; exit 1
fi

echo "--- Linux build (libcurl) ---"
t_curl=$(best_of_3 curl -s -o /dev/null "$big")
t_ours=$(best_of_3 "$linux_bin/eplhost" call --out /dev/null PriskGetHttpFile "$big")
rss_ours=$(peak_kb "$linux_bin/eplhost" call --out /dev/null PriskGetHttpFile "$big")
printf '200 MB GET   curl %5s s (%s MB/s)   eplhost %5s s (%s MB/s)   throughput ratio %s (>= 0.8)\n' \
  "$t_curl" "$(mbps "$t_curl")" "$t_ours" "$(mbps "$t_ours")" "$(ratio "$t_curl" "$t_ours")"
printf '200 MB GET   eplhost peak RSS %s MB = %s x the body (<= 2.5)\n' \
  "$((rss_ours / 1024))" "$(ratio "$((rss_ours * 1024))" "$big_bytes")"
t_loop=$(best_of_3 "$bench_bin/curl_loop" "$small" 2000)
t_runs=$(best_of_3 "$linux_bin/eplhost" run "$script")
printf '2000 x 1 KB  libcurl loop %5s s   eplhost %5s s   rate ratio %s (>= 0.8)\n' \
  "$t_loop" "$t_runs" "$(ratio "$t_loop" "$t_runs")"

if [ -n "$windows_bin" ]; then
  echo "--- Windows build under Wine (WinINet) ---"
  wine_run="$root/cmake/wine-run"
  "$wine_run" "$windows_bin/eplhost.exe" call PriskGetHttpStatus "$small" >/dev/null  # warm the prefix
  w_direct=$(best_of_3 "$wine_run" "$windows_bench_bin/wininet_fetch.exe" get "$big")
  w_ours=$(best_of_3 "$wine_run" "$windows_bin/eplhost.exe" call --out NUL PriskGetHttpFile "$big")
  printf '200 MB GET   WinINet direct %5s s (%s MB/s)   eplhost.exe %5s s (%s MB/s)   ratio %s\n' \
    "$w_direct" "$(mbps "$w_direct")" "$w_ours" "$(mbps "$w_ours")" "$(ratio "$w_direct" "$w_ours")"
  w_loop=$(best_of_3 "$wine_run" "$windows_bench_bin/wininet_fetch.exe" loop "$small" 2000)
  w_runs=$(best_of_3 "$wine_run" "$windows_bin/eplhost.exe" run "$(winepath -w "$script" 2>/dev/null || echo "$script")")
  printf '2000 x 1 KB  WinINet direct %5s s   eplhost.exe %5s s   ratio %s\n' \
    "$w_loop" "$w_runs" "$(ratio "$w_loop" "$w_runs")"
fi
