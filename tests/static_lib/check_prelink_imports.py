#!/usr/bin/env python3
"""Runs the pre-link (cmake/static_lib/prelink.py) on small objects with a made-up DLL's import
library in both forms (dlltool's long form and the short form of Microsoft's tools) and checks
what it makes of system imports:

  * every function but the core's goes through a private slot: a newer kernel32 function called
    by its plain name and by its import symbol (one slot, a private thunk), a function that its
    import library gives by ordinal only (bound by that ordinal), and the core's Sleep left as
    the only undefined symbol, with /DEFAULTLIB:kernel32.lib alone;
  * the slot table the set-up walks (DLL name, export name or ordinal, slot; three zeros at the
    end), read back from the object's .data and .rdata and their relocations;
  * a DLL variable named without its import symbol fails the pre-link, saying why.

usage: check_prelink_imports.py --work DIR [--tools PREFIX] [--llvm-dlltool PATH]
"""
import argparse
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
STATIC = os.path.join(HERE, '..', '..', 'cmake', 'static_lib')
sys.path.insert(0, STATIC)
import prelink  # noqa: E402 - the archive and COFF readers

failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


def slot_table(objdump, obj):
    """[(dll, export name or ordinal, slot offset in .data)] of the object's slot table."""
    body = open(obj, 'rb').read()
    sections = prelink.coff_sections(body)
    data, rdata = sections['.data'], sections['.rdata']
    relocs = {}
    for line in prelink.run(objdump, '-r', '-j', '.data', obj).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] == 'dir32':
            relocs[int(parts[0], 16)] = parts[2]

    def text(offset):
        return rdata[offset:rdata.index(b'\0', offset)].decode()

    words = [struct.unpack_from('<I', data, at)[0] for at in range(0, len(data) - 3, 4)]
    at = min((o for o, target in relocs.items() if target == '.rdata'), default=None)
    out = []
    while at is not None and at + 12 <= len(data):
        dll, name, slot = words[at // 4:at // 4 + 3]
        if (dll, name, slot) == (0, 0, 0) and at not in relocs:
            return out
        check(relocs.get(at) == '.rdata' and relocs.get(at + 8) == '.data',
              'table entry at %#x: relocations %s' % (at, relocs))
        named = relocs.get(at + 4) == '.rdata'
        out.append((text(dll), text(name) if named else name, slot))
        at += 12
    failures.append('no slot table ended by three zeros in %s' % obj)
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--work', required=True)
    p.add_argument('--tools', default='i686-w64-mingw32-')
    p.add_argument('--llvm-dlltool', default='llvm-dlltool')
    a = p.parse_args()
    gcc, nm, objdump = a.tools + 'gcc', a.tools + 'nm', a.tools + 'objdump'
    os.makedirs(a.work, exist_ok=True)
    src = os.path.join(HERE, 'prelink_imports')

    def mingw(name):
        return prelink.run(gcc, '-print-file-name=' + name).strip()

    def compile_(name):
        obj = os.path.join(a.work, name + '.o')
        prelink.run(gcc, '-O2', '-c', os.path.join(src, name + '.c'), '-o', obj)
        return obj

    keep = os.path.join(a.work, 'keep.txt')
    open(keep, 'w').write('_Kept\n')
    definition = os.path.join(src, 'priskord.def')
    forms = {
        'long': [a.tools + 'dlltool', '-k', '-d', definition, '-l'],
        'short': [a.llvm_dlltool, '-m', 'i386', '-k', '-d', definition, '-l'],
    }
    objects = {name: compile_(name) for name in ('imports', 'data')}
    for form, command in forms.items():
        lib = os.path.join(a.work, 'libpriskord-%s.a' % form)
        prelink.run(*command, lib)

        def pre_link(name):
            out = os.path.join(a.work, '%s-%s.obj' % (name, form))
            return out, subprocess.run(
                [sys.executable, os.path.join(STATIC, 'prelink.py'), '--tools', a.tools,
                 '--output', out, '--debug-output', out + '.debug', '--keep', keep,
                 '--crt', mingw('libmsvcrt.a'), '--system-lib', mingw('libkernel32.a'),
                 '--system-lib', lib, '--core', os.path.join(STATIC, 'kernel32_core.def'),
                 objects[name]], capture_output=True, text=True)

        out, done = pre_link('imports')
        check(done.returncode == 0, '%s form: the pre-link failed: %s' % (form, done.stderr))
        if done.returncode == 0:
            undefined = {line.split()[-1] for line in prelink.run(nm, out).splitlines()
                         if line.split()[-2:-1] == ['U']}
            check(undefined == {'__imp__Sleep@4'}, '%s form: undefined %s' % (form, undefined))
            directive = prelink.coff_sections(open(out, 'rb').read())['.drectve']
            check(directive.rstrip(b'\0').split() == [b'/DEFAULTLIB:kernel32.lib'],
                  '%s form: directives %r' % (form, directive))
            table = [(dll, name) for dll, name, _ in slot_table(objdump, out)]
            check(table == [('kernel32.dll', 'GetTickCount64'), ('priskord.dll', 7)],
                  '%s form: slot table %s' % (form, table))
            print('%s form: slots %s, left %s' % (form, table, sorted(undefined)))

        out, done = pre_link('data')
        check(done.returncode != 0 and '_SomeData' in done.stderr and 'auto-import' in done.stderr,
              '%s form: a DLL variable by its plain name: exit %d, %s' % (
                  form, done.returncode, done.stderr.strip()))
    for f in failures:
        print('FAIL', f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
