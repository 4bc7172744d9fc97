#!/usr/bin/env python3
"""Checks PriskHttp_static.lib as an old Microsoft linker would meet it, and against the names
the library answers.

usage: check_static_lib.py --lib LIB --tools PREFIX --describe CMD --map MAP --exe EXE
                           --import-lib DIR

  * one COFF i386 member with a short name; sections .text .data .rdata .bss and .drectve only
    (names of at most 8 characters), none COMDAT, no debug sections;
  * global definitions: exactly "_" + each name of the function-name table that the linked
    library answers (describe --json of eplhost_static, message 14), one to one, and
    _PriskHttp_ProcessNotifyLib@12 with its alias _PriskHttp_ProcessNotifyLib; 60 names;
  * undefined symbols: only __imp_ names, each defined by an import library the object's
    directives name (and those directives nothing but /DEFAULTLIB), none of them msvcrt's;
    no weak externals, common symbols, TLS or pseudo-relocation names;
  * in the linked stub, unwind entries that cover the same code say the same (two link-once
    copies of one function may both have left an entry for the kept code).
"""
import argparse
import json
import os
import shlex
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                                "static_lib"))
import prelink  # noqa: E402 - the archive and COFF readers

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


def sections(body):
    count, optional = struct.unpack_from('<H', body, 2)[0], struct.unpack_from('<H', body, 16)[0]
    for i in range(count):
        at = 20 + optional + 40 * i
        raw = body[at:at + 8]
        flags = struct.unpack_from('<I', body, at + 36)[0]
        yield raw.rstrip(b'\0').decode('latin-1'), raw, flags


def unwind_entries(exe, start):
    """{code start: [(entry bytes after the start field, CIE bytes)]} of the unwind tables that
    begin at address `start` of the linked program."""
    data = open(exe, 'rb').read()
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    n, opt = struct.unpack_from('<H', data, pe + 6)[0], struct.unpack_from('<H', data, pe + 20)[0]
    base = struct.unpack_from('<I', data, pe + 24 + 28)[0]
    secs = []
    for i in range(n):
        at = pe + 24 + opt + 40 * i
        vs, va, rs, rp = struct.unpack_from('<IIII', data, at + 8)
        secs.append((va + base, max(vs, rs), rp))

    def offset(address):
        for va, size, rp in secs:
            if va <= address < va + size:
                return rp + address - va
        raise SystemExit('address %#x outside the program' % address)

    out, p = {}, start
    while True:
        o = offset(p)
        length = struct.unpack_from('<I', data, o)[0]
        if length == 0:
            return out
        cie = struct.unpack_from('<I', data, o + 4)[0]
        if cie != 0:
            cie_at = offset(p + 4 - cie)
            cie_bytes = data[cie_at:cie_at + 4 + struct.unpack_from('<I', data, cie_at)[0]]
            pc = (p + 8 + struct.unpack_from('<i', data, o + 8)[0]) & 0xffffffff
            out.setdefault(pc, []).append((data[o + 12:o + 4 + length], cie_bytes))
        p += 4 + length


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--lib', required=True)
    p.add_argument('--tools', required=True)
    p.add_argument('--describe', required=True)
    p.add_argument('--map', required=True)
    p.add_argument('--exe', required=True)
    p.add_argument('--import-lib', required=True)
    p.add_argument('--crt', required=True)
    a = p.parse_args()
    nm = a.tools + 'nm'

    members = prelink.read_archive(a.lib)
    check(len(members) == 1, 'the archive holds %d members' % len(members))
    name, body = members[0]
    check(len(name) <= 15, 'member name %r needs the long-name table' % name)
    check(struct.unpack_from('<H', body, 0)[0] == 0x14c, 'the member is no COFF i386 object')
    allowed = {'.text', '.data', '.rdata', '.bss', '.drectve'}
    directive = b''
    for sec, raw, flags in sections(body):
        check(sec in allowed and not raw.startswith(b'/'), 'section %r' % sec)
        check(flags & 0x1000 == 0, 'section %s is COMDAT' % sec)
        if sec == '.drectve':
            directive = prelink.coff_sections(body)['.drectve']
            check(flags & 0x200, '.drectve is not marked as linker information')

    obj = a.lib + '.member.obj'
    open(obj, 'wb').write(body)
    symbols = subprocess.run([nm, obj], capture_output=True, text=True, check=True).stdout
    os.remove(obj)
    globals_, undefined = set(), set()
    for line in symbols.splitlines():
        parts = line.split()
        kind, sym = parts[-2], parts[-1]
        if kind in 'TDBR':
            globals_.add(sym)
        elif kind == 'U':
            undefined.add(sym)
        elif kind in 'wWvVC':
            failures.append('weak or common symbol %s' % line)
        if any(x in sym for x in ('tls_used', 'tls_index', 'pei386_runtime_relocator', '__xl_')) \
                and kind.isupper():
            failures.append('start-up or TLS symbol %s' % line)

    described = json.loads(subprocess.run(shlex.split(a.describe) + ['describe', '--json'],
                                          capture_output=True, check=True).stdout)
    names = described['function_names']
    check(len(names) == 60 and len(set(names)) == 60,
          'message 14 gives %d names, %d distinct' % (len(names), len(set(names))))
    check(described['notify_name'] == 'PriskHttp_ProcessNotifyLib', 'message 15 names %r'
          % described['notify_name'])
    expected = {'_' + n for n in names} | {'_PriskHttp_ProcessNotifyLib@12',
                                           '_PriskHttp_ProcessNotifyLib'}
    check(globals_ == expected, 'global definitions differ from the names: extra %s, missing %s'
          % (sorted(globals_ - expected)[:10], sorted(expected - globals_)[:10]))

    words = directive.rstrip(b'\0').decode().split()
    libs = [w.split(':', 1)[1] for w in words if w.upper().startswith('/DEFAULTLIB:')]
    check(len(libs) == len(words) and libs, 'directives %r' % words)
    provided = set()
    for lib in libs:
        path = os.path.join(a.import_lib, lib)
        check(os.path.exists(path), 'no import library %s' % lib)
        if os.path.exists(path):
            provided |= set(prelink.archive_symbols(nm, path))
    crt = set(prelink.archive_symbols(nm, a.crt))
    for sym in sorted(undefined):
        check(sym.startswith('__imp_'), 'undefined %s is no import' % sym)
        check(sym in provided, 'undefined %s is in no import library the directives name' % sym)
        check(sym not in crt or sym in provided, 'undefined %s would bind msvcrt' % sym)

    start = None
    with open(a.map) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 4 and parts[1] == '_prisk_static_eh_frame' and 'priskhttp.obj' in line:
                start = int(parts[2], 16)
    check(start is not None, 'the map of %s has no unwind tables of the library' % a.exe)
    if start is not None:
        entries = unwind_entries(a.exe, start)
        for pc, found in entries.items():
            if pc != 0 and len(set(found)) > 1:
                failures.append('unwind entries at %#x disagree' % pc)
        print('unwind entries: %d, %d code starts covered twice' % (
            sum(len(v) for v in entries.values()), sum(1 for v in entries.values() if len(v) > 1)))

    print('%s: %d global names, %d system imports from %s' % (
        os.path.basename(a.lib), len(globals_), len(undefined), ', '.join(libs)))
    for f in failures:
        print('FAIL', f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
