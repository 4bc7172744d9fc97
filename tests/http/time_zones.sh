#!/bin/sh
# Runs the server-time suites of the http tests on a computer whose zone is UTC+8 by its
# /etc/localtime (bind-mounted in a private mount namespace; nothing outside it changes), with
# TZ unset, TZ=CST-8 and TZ=Asia/Shanghai. Each run must give the results of a computer at UTC+8.
#   time_zones.sh TEST_BINARY [EMULATOR...]
# Exits 77 (skipped) without the rights for a mount namespace or without the zone files.
set -u
zone=/usr/share/zoneinfo/Asia/Shanghai
if [ "${PRISK_IN_ZONE_NAMESPACE:-}" != 1 ]; then
  [ -f "$zone" ] && [ -e /etc/localtime ] || { echo "time_zones: no zone files" >&2; exit 77; }
  unshare -m true 2>/dev/null || { echo "time_zones: no mount namespace" >&2; exit 77; }
  PRISK_IN_ZONE_NAMESPACE=1 exec unshare -m "$0" "$@"
fi
# /etc/localtime is usually a link into the zone files: the file it leads to is what is read.
mount --bind "$zone" "$(readlink -f /etc/localtime)" || exit 77
unset PRISK_IN_ZONE_NAMESPACE
binary=$1
shift
status=0
for tz in unset CST-8 Asia/Shanghai; do
  echo "=== TZ $tz, /etc/localtime Asia/Shanghai"
  if [ "$tz" = unset ]; then
    env -u TZ "$@" "$binary" --gtest_filter='ServerTime*:ServerDate*' || status=1
  else
    env TZ="$tz" "$@" "$binary" --gtest_filter='ServerTime*:ServerDate*' || status=1
  fi
done
exit $status
