#!/bin/sh
# The catalogue as both builds describe it must be identical: runs `eplhost describe --json` of
# the Linux build and of the Windows build (under Wine) and compares the two byte for byte.
# Exits 77 (skipped) when the Windows build has not been made.
set -u
linux_host=$1
windows_dir=$2
wine_run=$3
[ -x "$windows_dir/bin/eplhost.exe" ] || { echo "no Windows build in $windows_dir"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$linux_host" describe --json >"$out/linux.json" || { echo "linux eplhost failed"; exit 1; }
"$wine_run" "$windows_dir/bin/eplhost.exe" describe --json >"$out/windows.json" || {
  echo "windows eplhost failed"; exit 1; }
[ -s "$out/linux.json" ] || { echo "empty output"; exit 1; }
if ! cmp -s "$out/linux.json" "$out/windows.json"; then
  echo "describe --json differs between the builds:"
  diff "$out/linux.json" "$out/windows.json" | head -n 20
  exit 1
fi
echo "identical: $(wc -c <"$out/linux.json") bytes"
