#!/bin/sh
# Writes gzip files made by real tools (gzip, pigz, bgzip) and the payloads they hold into the
# folder given as the only argument. The compress tests read them; on the Windows build they
# cannot run these tools under Wine, so this script is run for that build folder beforehand:
#   tests/compress/make_fixtures.sh BUILD_DIR/compress_fixtures
set -eu
dir=${1:?usage: make_fixtures.sh DIR}
mkdir -p "$dir"
cd "$dir"
rm -f payload.bin second.bin *.gz

# A mixed payload: text that compresses well, then random bytes that do not, then text again,
# so that the tools write several deflate blocks of different kinds.
seq 1 60000 > payload.bin
head -c 200000 /dev/urandom >> payload.bin
seq 1000000 3 1100000 >> payload.bin
printf 'second member\n' > second.bin
seq 5 7 70000 >> second.bin

gzip -c -n payload.bin > noname.gz
# Compressing a named file keeps its name (flag 0x08) and time in the header.
cp payload.bin named.bin
gzip -f -N named.bin
mv named.bin.gz named.gz
gzip -c -n second.bin > second.gz
cat noname.gz second.gz > two.gz
pigz -c -p 4 -b 64 payload.bin > pigz.gz
# bgzip: members of at most 64 KiB, each with a 'BC' extra field, then an empty end member.
bgzip -c payload.bin > bgzip.gz
