#!/bin/sh
# docs/commands.md must be what the built library's descriptor and docs/command_examples.md make:
# runs `eplhost describe --markdown --examples ...` and compares the output with the committed
# file byte for byte. Usage: check_commands_doc.sh SOURCE_DIR EPLHOST [PREFIX...] (PREFIX: the
# Wine runner of the Windows build, before the executable).
set -u
src=$1; shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" describe --markdown --examples "$src/docs/command_examples.md" >"$out" || {
  echo "eplhost describe --markdown failed"; exit 1; }
if ! cmp -s "$out" "$src/docs/commands.md"; then
  echo "docs/commands.md is not what the descriptor and docs/command_examples.md give;"
  echo "remake it with: build/linux/bin/eplhost describe --markdown --examples docs/command_examples.md >docs/commands.md"
  diff "$src/docs/commands.md" "$out" | head -n 30
  exit 1
fi
echo "docs/commands.md up to date ($(wc -l <"$out") lines)"
