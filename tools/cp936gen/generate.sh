#!/bin/sh
# Regenerates the code page 936 tables from the Windows code-page service, under Wine:
#   tools/cp936gen/generate.sh            (from anywhere in the repository)
# Builds cp936gen.exe with MinGW and writes src/platform/posix/codepage/cp936_tables.inc (the
# Linux code-page service) and src/encoding/cp936_lower_table.inc (lowercasing, every build).
# Set WINEPREFIX to reuse a prefix (default: a private one).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=${TMPDIR:-/tmp}/cp936gen.$$
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
i686-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -static "$here/cp936gen.cpp" -o "$work/cp936gen.exe"
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/cp936gen-wineprefix}" WINEARCH=win32 WINEDEBUG=-all LC_ALL=zh_CN.GBK
wine "$work/cp936gen.exe" codec > "$work/cp936_tables.inc"
wine "$work/cp936gen.exe" lower > "$work/cp936_lower_table.inc"
mv "$work/cp936_tables.inc" "$root/src/platform/posix/codepage/"
mv "$work/cp936_lower_table.inc" "$root/src/encoding/"
