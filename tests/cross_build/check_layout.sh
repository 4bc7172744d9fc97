#!/bin/sh
# The platform wall, checked on the sources:
#   check_layout.sh ROOT
# - In the product (src/) and the host stand-in (tools/eplhost/), Windows API headers, libcurl,
#   GTK, OpenSSL and POSIX system headers are included only under src/platform/ and
#   tools/eplhost/platform/; the host stand-in keeps to its own Windows wrapper, not the
#   library's.
# - The suites (tests/) reach the Windows API only through tests/support/windows_api.h. They may
#   include POSIX headers (to spawn the CLI, count descriptors and the like) and libcurl.
# bench/ and fuzz/ are not checked: benchmarks include the libraries they measure against.
# C and C++ standard headers (<stdio.h>, <time.h>, <signal.h>, ...) are not platform headers.
set -u
root=${1:?usage: check_layout.sh ROOT}
cd "$root" || exit 2

windows='windows|wininet|winhttp|winsock2|ws2tcpip|shellapi|shlwapi|oleauto|objbase|commctrl|io'
posix='unistd|pthread|dlfcn|iconv|fcntl|spawn|poll|netdb|dirent|termios|sched|semaphore|pwd|grp|glob|strings|syslog'
posix_dirs='sys|netinet|arpa'
others='curl|gtk|gdk|glib|openssl'
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]'
platform_headers="$include(($windows|$posix)\.h|($posix_dirs|$others)/|glib\.h)"
windows_headers="$include($windows)\.h"
library_wrapper="${include}platform/win32/windows_api\.h\""

sources() {  # the C and C++ sources below the given folders
  find "$@" -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' \
                       -o -name '*.hpp' -o -name '*.inc' \) 2>/dev/null | sort
}

failed=0
report() {  # FILES PATTERN MESSAGE
  files=$1 pattern=$2 message=$3
  [ -n "$files" ] || return 0
  found=$(printf '%s\n' "$files" | xargs grep -nE "$pattern" /dev/null)
  [ -n "$found" ] || return 0
  printf '%s\n' "$found" | sed "s|\$|   <- $message|"
  failed=1
}

report "$(sources src tools/eplhost | grep -v -e '^src/platform/' -e '^tools/eplhost/platform/')" \
  "$platform_headers" "a platform header outside src/platform/ and tools/eplhost/platform/"
report "$(sources tools/eplhost)" "$library_wrapper" \
  "eplhost includes the library's Windows wrapper; use platform/win32/eplhost_windows_api.h"
report "$(sources tests | grep -v '^tests/support/windows_api\.h$')" "$windows_headers" \
  "a Windows header in a suite; include support/windows_api.h"

[ $failed -eq 0 ] || exit 1
echo "layout: no platform header outside the platform folders"
