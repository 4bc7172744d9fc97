#!/bin/sh
# The product exports exactly what a host looks up by name, and the DLL imports only Windows
# system DLLs (everything else is linked statically).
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
    ;;
  *) echo "usage: check_exports.sh linux|windows LIB [OBJDUMP]"; exit 2 ;;
esac
echo "exports: $exports"
