#!/bin/sh
# The product exports exactly what a host looks up by name, and the DLL imports only Windows
# system DLLs (everything else is linked statically) and holds no posix-only code.
#   check_exports.sh linux   PATH/libpriskhttp.so
#   check_exports.sh windows PATH/PriskHttp.fne OBJDUMP
set -u
kind=$1 lib=$2
case "$kind" in
  linux)
    exports=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
    expected="GetNewInf PriskHttp_ProcessNotifyLib "
    [ "$exports" = "$expected" ] || { echo "exports: '$exports', expected '$expected'"; exit 1; }
    ;;
  windows)
    objdump=$3
    dump=$("$objdump" -p "$lib") || exit 1
    exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
              grep -E '^\s+\[' | awk '{print $NF}' | tr '\n' ' ')
    [ "$exports" = "GetNewInf " ] || { echo "exports: '$exports', expected 'GetNewInf '"; exit 1; }
    imports=$(printf '%s\n' "$dump" | awk '/DLL Name:/ {print toupper($3)}')
    [ -n "$imports" ] || { echo "no import table found"; exit 1; }
    for dll in $imports; do
      case "$dll" in
        KERNEL32.DLL|USER32.DLL|GDI32.DLL|WININET.DLL|SHELL32.DLL|OLEAUT32.DLL|SHLWAPI.DLL|\
        MSVCRT.DLL|ADVAPI32.DLL|WS2_32.DLL|OLE32.DLL|COMCTL32.DLL) ;;
        *) echo "imports a non-system DLL: $dll"; exit 1 ;;
      esac
    done
    echo "imports: $(echo $imports)"
    # The Linux code-page codecs belong to the posix service: the DLL never links them.
    symbols=$("$objdump" -t "$lib") || exit 1
    printf '%s\n' "$symbols" | grep -q '_ZN5prisk' || { echo "no symbol table to check"; exit 1; }
    if printf '%s\n' "$symbols" | grep -E '_ZN5prisk(5cp936|4utf8)'; then
      echo "links the Linux code-page codecs"; exit 1
    fi
    ;;
  *) echo "usage: check_exports.sh linux|windows LIB [OBJDUMP]"; exit 2 ;;
esac
echo "exports: $exports"
