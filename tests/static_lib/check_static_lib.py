#!/usr/bin/env python3
"""Checks PriskHttp_static.lib as an old Microsoft linker would meet it, and against the names
the library answers.

usage: check_static_lib.py --lib LIB --tools PREFIX --describe CMD --map MAP --exe EXE
                           --import-lib DIR --core DEF --core-exe EXE [--program-exe EXE ...]

  * one COFF i386 member with a short name; sections .text .data .rdata .bss and .drectve only
    (names of at most 8 characters), none COMDAT, no debug sections;
  * global definitions: exactly "_" + each name of the function-name table that the linked
    library answers (describe --json of eplhost_static, message 14), one to one, and
    _PriskHttp_ProcessNotifyLib@12 with its alias _PriskHttp_ProcessNotifyLib; 60 names;
  * undefined symbols: exactly the kernel32 imports of the core (DEF, what the set-up calls
    before its private import slots are filled), each in the list below of functions kernel32
    has had since Windows NT 3.1 and in the import library the directives name (those
    directives: /DEFAULTLIB:kernel32.lib alone); no weak externals, common symbols, TLS or
    pseudo-relocation names;
  * the programs' import library (DIR: kernel32.lib alone, made from short lists) defines only
    functions of that list, and the linked programs import nothing else: no newer function,
    no other DLL; the program linked with the core's kernel32.lib alone (--core-exe) imports
    exactly the core;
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

# kernel32 functions of Windows NT 3.1 and 4.0 (a linker of 1998 and its kernel32.lib know them
# all), with their stdcall argument sizes: the only imports the library and the test programs
# may leave to the program's import libraries.
NT4_KERNEL32 = {
    'CloseHandle@4', 'CreateEventA@16', 'CreateThread@24', 'DeleteCriticalSection@4',
    'EnterCriticalSection@4', 'ExitProcess@4', 'FreeLibrary@4', 'GetCurrentProcess@0',
    'GetCurrentThreadId@0', 'GetLastError@0', 'GetModuleHandleA@4', 'GetProcAddress@8',
    'GetProcessHeap@0', 'GetStdHandle@4', 'GetTickCount@0', 'HeapAlloc@12', 'HeapFree@12',
    'HeapReAlloc@16', 'InitializeCriticalSection@4', 'LeaveCriticalSection@4', 'LoadLibraryA@4',
    'LoadLibraryExA@12', 'LoadLibraryW@4', 'MultiByteToWideChar@24',
    'QueryPerformanceCounter@4', 'QueryPerformanceFrequency@4', 'ReadFile@20', 'ResetEvent@4',
    'SetEvent@4', 'SetLastError@4', 'Sleep@4', 'TlsAlloc@0', 'TlsFree@4', 'TlsGetValue@4',
    'TlsSetValue@8', 'VirtualAlloc@16', 'VirtualFree@12', 'WaitForSingleObject@8',
    'WideCharToMultiByte@32', 'WriteFile@20',
}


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


def pe_imports(exe):
    """{dll name (upper case): [imported names, '#N' for an ordinal]} of a linked i386 program."""
    data = open(exe, 'rb').read()
    pe = struct.unpack_from('<I', data, 0x3c)[0]
    n, opt = struct.unpack_from('<H', data, pe + 6)[0], struct.unpack_from('<H', data, pe + 20)[0]
    secs = []
    for i in range(n):
        at = pe + 24 + opt + 40 * i
        vs, va, rs, rp = struct.unpack_from('<IIII', data, at + 8)
        secs.append((va, max(vs, rs), rp))

    def offset(rva):
        for va, size, rp in secs:
            if va <= rva < va + size:
                return rp + rva - va
        raise SystemExit('%s: address %#x outside the program' % (exe, rva))

    def string(rva):
        o = offset(rva)
        return data[o:data.index(b'\0', o)].decode('latin-1')

    table = struct.unpack_from('<I', data, pe + 24 + 104)[0]  # data directory 1: imports
    out = {}
    while table:
        lookup, _, _, name, first = struct.unpack_from('<IIIII', data, offset(table))
        if name == 0:
            break
        names = out.setdefault(string(name).upper(), [])
        entry = offset(lookup or first)
        while True:
            value = struct.unpack_from('<I', data, entry)[0]
            if value == 0:
                break
            names.append('#%d' % (value & 0xffff) if value & 0x80000000 else string(value + 2))
            entry += 4
        table += 20
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--lib', required=True)
    p.add_argument('--tools', required=True)
    p.add_argument('--describe', required=True)
    p.add_argument('--map', required=True)
    p.add_argument('--exe', required=True)
    p.add_argument('--import-lib', required=True)
    p.add_argument('--core', required=True)
    p.add_argument('--core-exe', required=True)
    p.add_argument('--program-exe', action='append', default=[])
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
    check([lib.lower() for lib in libs] == ['kernel32.lib'],
          'the directives name %s, not kernel32.lib alone' % libs)
    with open(a.core) as f:
        lines = [line.split(';')[0].strip() for line in f]
    core = {'__imp__' + line for line in lines[lines.index('EXPORTS') + 1:] if line}
    check(undefined == core, 'undefined symbols differ from the core imports: extra %s, missing %s'
          % (sorted(undefined - core)[:10], sorted(core - undefined)[:10]))
    nt4 = {'__imp__' + name for name in NT4_KERNEL32}
    check(core <= nt4, 'core imports %s are not in kernel32 since NT' % sorted(core - nt4))

    found = sorted(f for f in os.listdir(a.import_lib) if f.lower().endswith('.lib'))
    check(found == ['kernel32.lib'], 'the programs link with import libraries %s' % found)
    provided = {sym for sym in prelink.archive_symbols(nm, os.path.join(a.import_lib,
                                                                         'kernel32.lib'))
                if sym.startswith('__imp_')}
    check(provided and provided <= nt4, 'the programs\' kernel32.lib holds functions newer than '
          'NT: %s' % sorted(provided - nt4))
    exports = {name.split('@')[0] for name in NT4_KERNEL32}
    core_exports = {sym[len('__imp__'):].split('@')[0] for sym in core}
    imported = pe_imports(a.core_exe)
    check(set(imported) == {'KERNEL32.DLL'} and set(imported['KERNEL32.DLL']) == core_exports,
          '%s imports %s, not the core alone' % (a.core_exe, imported))
    for exe in [a.core_exe, a.exe] + a.program_exe:
        imported = pe_imports(exe)
        check(set(imported) == {'KERNEL32.DLL'}, '%s imports from %s' % (exe, sorted(imported)))
        extra = sorted(set(imported.get('KERNEL32.DLL', [])) - exports)
        check(not extra, '%s imports newer kernel32 functions %s' % (exe, extra))
        print('%s imports %s' % (os.path.basename(exe), ' '.join(
            '%s: %s' % (dll, ' '.join(sorted(names))) for dll, names in sorted(imported.items()))))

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

    print('%s: %d global names, %d imports from %s' % (
        os.path.basename(a.lib), len(globals_), len(undefined), ', '.join(libs)))
    for f in failures:
        print('FAIL', f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
