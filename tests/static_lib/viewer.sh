#!/bin/sh
# 查看 through eplhost_static and through eplhost with the DLL, on the viewer suite's Xvfb
# display and Wine prefix: close_viewer.exe closes each window a second after it appears; the
# two hosts' answers and the two windows (caption bytes, text length) must be the same.
#   viewer.sh XVFB_SH STATE_DIR WINE_RUN BIN_DIR SCRIPT
set -u
xvfb=$1 state=$2 wine_run=$3 bin=$4 script=$5
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for host in eplhost eplhost_static; do
  sh "$xvfb" run "$state" "$wine_run" "$bin/close_viewer.exe" 1000 >"$out/$host.window" &
  closer=$!
  grep -v '^#' "$script" | sh "$xvfb" run "$state" "$wine_run" "$bin/$host.exe" run \
    >"$out/$host.answers" 2>"$out/$host.errors"
  status=$?
  wait $closer
  echo "$host (exit $status): $(cat "$out/$host.window")"
  [ $status -eq 0 ] || { cat "$out/$host.errors"; exit 1; }
done
cat "$out/eplhost_static.answers"
grep -q '"during_ran":true' "$out/eplhost_static.answers" || { echo "the during line did not run"; exit 1; }
grep -q '"live_blocks":0' "$out/eplhost_static.answers" || { echo "audit not clean"; exit 1; }
grep -q '^caption 4A534F4E.* text [1-9]' "$out/eplhost_static.window" || { echo "no viewer text"; exit 1; }
cmp -s "$out/eplhost.answers" "$out/eplhost_static.answers" || { echo "answers differ"; diff "$out/eplhost.answers" "$out/eplhost_static.answers"; exit 1; }
cmp -s "$out/eplhost.window" "$out/eplhost_static.window" || { echo "windows differ"; exit 1; }
echo "same answers and windows from both"
