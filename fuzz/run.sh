#!/bin/sh
# Runs one fuzz target from build/fuzz: ./fuzz/run.sh TARGET [SECONDS] [extra libFuzzer flags]
# The seed corpus in fuzz/corpus/TARGET is read, new inputs go to build/fuzz/work/TARGET, and
# crash inputs to build/fuzz/artifacts/TARGET/; the log is build/fuzz/logs/TARGET.log.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PRISK_FUZZ_BUILD:-$root/build/fuzz}
target=$1
seconds=${2:-180}
shift; [ $# -gt 0 ] && shift
mkdir -p "$build/work/$target" "$build/artifacts/$target" "$build/logs"
exec "$build/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
  -artifact_prefix="$build/artifacts/$target/" "$@" \
  "$build/work/$target" "$root/fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1
