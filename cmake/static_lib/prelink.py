#!/usr/bin/env python3
"""Pre-links MinGW objects and their runtime into one self-contained COFF i386 object for a
foreign (Microsoft-format) linker: the shape of PriskHttp_static.lib's only member.

  prelink.py --output OBJ --debug-output FILE --keep NAMES --extern-prefix P --crt LIB
             --system-lib LIB ... --core DEF ... --archive LIB ... [--tools PREFIX] OBJECT ...

What the output holds:
  * the objects and whatever the archives (libstdc++, libgcc, winpthreads, zlib, ...) must add
    to them, merged by `ld -r` with prelink.ld into .text/.data/.rdata/.bss;
  * for every system function or variable the code uses (msvcrt's, and those of the import
    libraries given by --system-lib: kernel32, user32, gdi32, wininet, shell32, ...), a
    private import slot `__imp_NAME`, zero until the object's own set-up fills it by
    LoadLibraryA(dll) and GetProcAddress(export name or ordinal), and, where code calls the
    plain name, a private thunk that jumps through the slot (`_GetTickCount64@0` through
    `__imp__GetTickCount64@0`). The export name is the import library member's
    (`__imp__GetTickCount64@0` of kernel32 is "GetTickCount64"); the table of slots is
    `_prisk_static_imports` (DLL name, export name or ordinal, slot, ..., 0, 0, 0), grouped
    by DLL. A variable of a DLL named without
    its import symbol (which only auto-import could give) fails the pre-link;
  * the exception: the kernel32 functions of the --core files (what the set-up calls before
    the slots are filled: LoadLibraryA, GetProcAddress, Sleep) stay ordinary `__imp_`
    references for the program's kernel32.lib, and the object's /DEFAULTLIB directives name
    kernel32.lib alone. Every kernel32.lib since Windows NT has them, so a linker with
    import libraries of 1998 (Visual C++ 6's) links the object, though they lack the newer
    functions (GetTickCount64, ...) the code uses;
  * null definitions for the weak transactional-memory hooks nobody provides, and a private
    `atexit` that registers nothing: the library is never torn down;
  * global definitions only for the names listed in --keep; undefined symbols only the core's
    `__imp_...` and names starting with --extern-prefix (another object of the program);
  * no debug sections: they go to --debug-output.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


PLAIN_SECTIONS = ['--set-section-flags', '.text=contents,alloc,load,readonly,code',
                  '--set-section-flags', '.data=contents,alloc,load,data',
                  '--set-section-flags', '.rdata=contents,alloc,load,readonly,data',
                  '--set-section-flags', '.bss=alloc']


def run(*args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, text=True, **kw).stdout


def read_archive(path):
    """(member name, bytes) of a GNU/COFF ar archive; the symbol tables are skipped."""
    data = open(path, 'rb').read()
    if not data.startswith(b'!<arch>\n'):
        raise SystemExit(f'prelink: {path} is not an archive')
    pos, longnames, out = 8, b'', []
    while pos + 60 <= len(data):
        header = data[pos:pos + 60]
        name = header[:16].decode('latin-1').rstrip()
        size = int(header[48:58].decode().strip())
        body = data[pos + 60:pos + 60 + size]
        pos += 60 + size + (size & 1)
        if name == '//':
            longnames = body
        elif name in ('/', '/SYM64/', '__.SYMDEF'):
            continue
        elif name.startswith('/') and name[1:].isdigit():
            start = int(name[1:])
            end = longnames.index(b'\n', start) if b'\n' in longnames[start:] else len(longnames)
            out.append((longnames[start:end].decode('latin-1').rstrip('/'), body))
        else:
            out.append((name.rstrip('/'), body))
    return out


def short_import(body):
    """(symbol, dll, export name, is_data) of a short import member, or None."""
    if len(body) < 20 or body[:4] != b'\0\0\xff\xff':
        return None
    ordinal_hint, kind = struct.unpack_from('<HH', body, 16)
    strings = body[20:].split(b'\0')
    symbol, dll = strings[0].decode(), strings[1].decode()
    name_type = (kind >> 2) & 7
    export = symbol
    if name_type == 4:  # the export is named after the two strings
        export = strings[2].decode()
    elif name_type in (2, 3):  # drop the decoration prefix (and for 3, the @N suffix)
        export = export.lstrip('_?@') if name_type == 3 else export[1:]
        if name_type == 3:
            export = export.split('@')[0]
    elif name_type == 0:
        export = ordinal_hint
    return symbol, dll, export, (kind & 3) == 1


def coff_sections(body):
    """{section name: raw bytes} of a COFF object (names of up to eight characters)."""
    count, optional = struct.unpack_from('<H', body, 2)[0], struct.unpack_from('<H', body, 16)[0]
    out = {}
    for i in range(count):
        at = 20 + optional + 40 * i
        name = body[at:at + 8].rstrip(b'\0').decode('latin-1')
        size, pointer = struct.unpack_from('<II', body, at + 16)
        out[name] = body[pointer:pointer + size] if pointer else b''
    return out


def long_import(body):
    """(export name or ordinal, is_data) of an import member in dlltool's long form (the name in
    .idata$6 after its hint, or the ordinal with the high bit set in .idata$5; a jump thunk in
    .text for a function), or None."""
    if body[:2] != b'L\x01':
        return None
    sections = coff_sections(body)
    if '.idata$5' not in sections or '.idata$7' not in sections:
        return None
    is_data = len(sections.get('.text', b'')) == 0
    if sections.get('.idata$6'):
        return sections['.idata$6'][2:].split(b'\0')[0].decode(), is_data
    entry = sections['.idata$5']
    if len(entry) >= 4 and struct.unpack_from('<I', entry)[0] & 0x80000000:
        return struct.unpack_from('<I', entry)[0] & 0xffff, is_data
    return None


def archive_symbols(nm, path):
    """{defined symbol: member index} of an archive (first definition wins, as ld's search)."""
    return ArchiveIndex(nm, path).defined


class ArchiveIndex:
    """The members of an archive and their symbols, for finding what an import member names.
    Members are known by their place: the short import members of a Microsoft-format import
    library all bear the DLL's name."""

    def __init__(self, nm, path):
        self.path = path
        self.members = read_archive(path)
        self.defined = {}  # symbol -> member index (first definition wins, as ld's search)
        self.needs = {}  # member index -> undefined symbols
        first = {}
        for i, (name, body) in enumerate(self.members):
            first.setdefault(name, i)
            found = short_import(body)
            if found:
                # __imp_NAME, and NAME's jump thunk for a function
                self.defined.setdefault('__imp_' + found[0], i)
                if not found[3]:
                    self.defined.setdefault(found[0], i)
        for line in run(nm, '-A', path, stderr=subprocess.DEVNULL).splitlines():
            m = re.match(r'.*?:([^:]+):[0-9a-fA-F]* *([A-Za-z]) (\S+)$', line)
            if not m or m.group(1) not in first:
                continue
            member, kind, symbol = first[m.group(1)], m.group(2), m.group(3)
            if short_import(self.members[member][1]):
                continue
            if kind == 'U':
                self.needs.setdefault(member, set()).add(symbol)
            elif kind not in 'tdbrN':
                self.defined.setdefault(symbol, member)

    def body(self, member):
        return self.members[member][1]

    def dll(self, member):
        """The DLL an import member of dlltool's long form belongs to: the name in .idata$7 of
        the archive's tail member, which the member's head member names."""
        for head in self.needs.get(member, ()):
            if head.startswith('__head_') and head in self.defined:
                for iname in self.needs.get(self.defined[head], ()):
                    if iname.endswith('_iname') and iname in self.defined:
                        raw = coff_sections(self.body(self.defined[iname])).get('.idata$7', b'')
                        return raw.split(b'\0')[0].decode()
        return None

    def import_of(self, symbol):
        """(dll, export name or ordinal, is_data) of the import member defining `symbol`; None
        when a member of static code defines it; False when nothing does."""
        member = self.defined.get(symbol)
        if member is None:
            return False
        body = self.body(member)
        found = short_import(body)
        if found:
            return found[1], found[2], found[3]
        found = long_import(body)
        if found:
            dll = self.dll(member)
            if dll is None:
                raise SystemExit(f'prelink: no DLL name for {symbol} in {self.path}')
            return dll, found[0], found[1]
        return None


class Imports:
    """Where a name used by the code comes from: a system import library or msvcrt."""

    def __init__(self, nm, crt, system_libs):
        self.system = {}  # __imp_ symbol -> the index of the import library defining it
        self.libs = {}  # __imp_ symbol -> import library name, for the directives
        for lib in system_libs:
            index = ArchiveIndex(nm, lib)
            name = re.sub(r'^lib(.*)\.a$', r'\1', os.path.basename(lib)).lower()
            for symbol in index.defined:
                if symbol.startswith('__imp_'):
                    self.system.setdefault(symbol, index)
                    self.libs.setdefault(symbol, name)
        self.crt_index = ArchiveIndex(nm, crt)

    def system_import(self, symbol):
        """(dll, export name or ordinal, is_data) of a system DLL's __imp_ symbol."""
        found = self.system[symbol].import_of(symbol)
        if not found:
            raise SystemExit(f'prelink: {symbol} is no import member')
        return found

    def crt(self, symbol):
        """For a symbol libmsvcrt.a defines: ('import', (dll, export, is_data)) from its import
        member, or ('object', member, bytes) for a member of static code; None otherwise."""
        found = self.crt_index.import_of(symbol)
        if found is False:
            return None
        if found:
            return ('import', found)
        member = self.crt_index.defined[symbol]
        return ('object', self.crt_index.members[member][0], self.crt_index.body(member))


def read_def(path):
    """The export names of a module-definition file's EXPORTS (stdcall suffixes dropped)."""
    names, exports = set(), False
    for line in open(path):
        line = line.split(';')[0].strip()
        if not line:
            continue
        if line.split()[0].upper() in ('LIBRARY', 'NAME'):
            continue
        if line.upper() == 'EXPORTS':
            exports = True
        elif exports:
            names.add(line.split()[0].split('@')[0])
    return names


def defined_symbols(nm, obj):
    """{defined symbol: True when it is an absolute zero}"""
    out = {}
    for line in run(nm, '--defined-only', obj).splitlines():
        parts = line.split()
        if len(parts) == 3:
            out[parts[2]] = parts[1] in 'aA' and int(parts[0], 16) == 0
    return out


def undefined(nm, obj):
    strong, weak = set(), set()
    for line in run(nm, obj).splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] in ('U', 'w'):
            (strong if parts[0] == 'U' else weak).add(parts[1])
    return strong, weak


def mark_directive_section(path):
    """Gives .drectve the characteristics Microsoft's compilers give it (linker information, not
    part of the image, byte-aligned), which objcopy has no flag for."""
    data = bytearray(open(path, 'rb').read())
    count, optional = struct.unpack_from('<H', data, 2)[0], struct.unpack_from('<H', data, 16)[0]
    for i in range(count):
        at = 20 + optional + 40 * i
        if data[at:at + 8] == b'.drectve':
            struct.pack_into('<I', data, at + 36, 0x00100A00)
    open(path, 'wb').write(data)


def resolve_section_symbols(path, names):
    """Points the undefined local symbols `names` of a COFF object at the kept section of the same
    name (absolute zero when none is left), in place."""
    data = bytearray(open(path, 'rb').read())
    table, count = struct.unpack_from('<II', data, 8)
    strings = table + 18 * count
    entries, kept = [], {}
    i = 0
    while i < count:
        at = table + 18 * i
        raw = bytes(data[at:at + 8])
        if raw[:4] == b'\0\0\0\0':
            start = strings + struct.unpack_from('<I', raw, 4)[0]
            name = bytes(data[start:data.index(b'\0', start)]).decode('latin-1')
        else:
            name = raw.rstrip(b'\0').decode('latin-1')
        value, section, storage, aux = struct.unpack_from('<IhxxBB', data, at + 8)
        if name in names:
            if section == 0 and storage == 3:
                entries.append((at, name))
            elif section > 0:
                kept.setdefault(name, (value, section))
        i += 1 + aux
    for at, name in entries:
        struct.pack_into('<Ih', data, at + 8, *kept.get(name, (0, -1)))
    open(path, 'wb').write(data)
    return sorted(set(names) - set(kept))


def check_data_only(objdump, obj, syms):
    """Fails when code refers to `syms`: only the dropped copy's own tables (its unwind entry,
    its switch tables) may, and nothing reads them."""
    syms = set(syms)
    section = None
    for line in run(objdump, '-r', obj).splitlines():
        if line.startswith('RELOCATION RECORDS FOR'):
            section = line.split('[')[1].split(']')[0]
        elif line.split()[-1:] and line.split()[-1] in syms and section not in ('.rdata', '.data'):
            raise SystemExit(f'prelink: {section} refers to a dropped {line}')


def assembly(slots, thunks, nulls, aliases, atexit):
    """slots: {__imp_ slot: (dll, export name or ordinal)}; thunks: plain names that jump
    through __imp_NAME (a private slot or a core import)."""
    lines = ['# Generated by cmake/static_lib/prelink.py: private import slots and thunks.',
             '\t.section .rdata,"dr"']
    # Grouped by DLL, so that the set-up loads each DLL once.
    ordered = sorted(slots.items(), key=lambda item: (item[1][0].lower(), item[0]))
    dlls = sorted({dll.lower() for dll, _ in slots.values()})
    for i, dll in enumerate(dlls):
        lines.append(f'Lprisk_dll{i}:\n\t.asciz "{dll}"')
    for i, (slot, (_, export)) in enumerate(ordered):
        if isinstance(export, str):
            lines.append(f'Lprisk_name{i}:\n\t.asciz "{export}"')
    lines += ['\t.data', '\t.p2align 2']
    for slot, _ in ordered:
        lines += [f'\t.globl {slot}', f'{slot}:\n\t.long 0']
    # (DLL name, export name or ordinal, slot), ..., three zeros.
    lines += ['\t.globl _prisk_static_imports', '_prisk_static_imports:']
    for i, (slot, (dll, export)) in enumerate(ordered):
        name = f'Lprisk_name{i}' if isinstance(export, str) else str(export)
        lines.append(f'\t.long Lprisk_dll{dlls.index(dll.lower())}, {name}, {slot}')
    lines += ['\t.long 0, 0, 0', '\t.text']
    for name in sorted(thunks):
        lines += [f'\t.globl {name}', '\t.p2align 4', f'{name}:\n\tjmp *__imp_{name}']
    if atexit:
        lines += ['\t.globl _atexit', '\t.p2align 4', '_atexit:\n\txorl %eax, %eax\n\tret']
    for name, default in sorted(aliases.items()):
        lines += [f'\t.globl "{name}"', '\t.p2align 4', f'"{name}":\n\tjmp "{default}"']
    for name in sorted(nulls):
        lines += [f'\t.globl "{name}"', f'\t.set "{name}", 0']
    return '\n'.join(lines) + '\n'


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--output', required=True)
    p.add_argument('--debug-output', required=True)
    p.add_argument('--keep', required=True, help='file: one global symbol a line')
    p.add_argument('--extern-prefix', action='append', default=[])
    p.add_argument('--crt', required=True)
    p.add_argument('--system-lib', action='append', default=[])
    p.add_argument('--archive', action='append', default=[])
    p.add_argument('--core', action='append', default=[],
                   help='.def file: kernel32 functions left to the program\'s import library')
    p.add_argument('--tools', default='i686-w64-mingw32-')
    p.add_argument('objects', nargs='+')
    a = p.parse_args()
    ld, nm, objcopy, as_, objdump = (a.tools + t for t in ('ld', 'nm', 'objcopy', 'as', 'objdump'))
    keep = [line.strip() for line in open(a.keep) if line.strip()]
    imports = Imports(nm, a.crt, a.system_lib)
    core = set()
    for path in a.core:
        core |= read_def(path)

    def slot_for(symbol):
        """(dll, export) of a system import to bind at the set-up; None for a core import."""
        dll, export, _ = imports.system_import(symbol)
        if dll.lower() == 'kernel32.dll' and export in core:
            return None
        return dll, export

    work = tempfile.mkdtemp(prefix='prelink-', dir=os.path.dirname(os.path.abspath(a.output)))
    slots, thunks, nulls, aliases = {}, set(), set(), {}
    crt_objects, atexit = {}, False
    stage = os.path.join(work, 'stage.o')
    stripped = os.path.join(work, 'stripped.o')
    for _ in range(8):
        stubs_s, stubs_o = os.path.join(work, 'stubs.s'), os.path.join(work, 'stubs.o')
        with open(stubs_s, 'w') as f:
            f.write(assembly(slots, thunks, nulls, aliases, atexit))
        run(as_, '--32', '-o', stubs_o, stubs_s)
        members = []
        for name, body in crt_objects.items():
            path = os.path.join(work, 'crt-' + name)
            open(path, 'wb').write(body)
            members.append(path)
        # -d: common symbols get their room in .bss here; a foreign linker would otherwise
        # allocate them under names that are no longer global.
        run(ld, '-r', '-d', '-T', os.path.join(HERE, 'prelink.ld'), '-o', stage + '.ld', *a.objects,
            stubs_o, *members, '--start-group', *a.archive, '--end-group')
        # ld -r gives each merged section the COMDAT flag of its link-once inputs; the merged
        # sections are plain ones.
        run(objcopy, *PLAIN_SECTIONS, stage + '.ld', stage + '.flat', stderr=subprocess.DEVNULL)
        # A reference to a link-once copy that ld dropped stays an undefined symbol beside the
        # kept definition of the same name; a second pass over the one object unites them.
        run(ld, '-r', '-o', stage, stage + '.flat')
        # Debug sections still name the link-once copies ld dropped; the code alone counts.
        run(objcopy, '--strip-debug', '--strip-unneeded', stage, stripped)
        # ld -r leaves some references to a link-once section by its section symbol (switch
        # tables, unwind entries) as undefined local symbols that no name can answer, those of
        # the kept copy among them. They get the kept section of that name; the tables of a
        # dropped copy then name the kept one too (nothing reads them: tests/static_lib checks
        # that duplicate unwind entries say the same). A section no copy of is left gets a
        # null address, which libgcc skips in an unwind entry.
        dropped = [x for x in undefined(nm, stripped)[0] if x.startswith('.')]
        if dropped:
            check_data_only(objdump, stripped, dropped)
            resolve_section_symbols(stage, set(dropped))
            run(objcopy, '--strip-debug', '--strip-unneeded', stage, stripped)
        strong, weak = undefined(nm, stripped)
        defined = defined_symbols(nm, stripped)
        changed = False
        for sym in sorted(strong | weak):
            if any(sym.startswith(x) for x in a.extern_prefix):
                continue
            if sym in imports.system:
                slot = slot_for(sym)
                if slot:
                    slots[sym] = slot
                    changed = True
                continue
            if '__imp_' + sym in imports.system:
                if imports.system_import('__imp_' + sym)[2]:
                    raise SystemExit(f'prelink: {sym} names a DLL variable without its import '
                                     'symbol (auto-import), which a foreign linker cannot give')
                thunks.add(sym)
                slot = slot_for('__imp_' + sym)
                if slot:
                    slots['__imp_' + sym] = slot
                changed = True
                continue
            if sym == '_atexit':
                atexit = changed = True
                continue
            found = imports.crt(sym)
            if found is None and not sym.startswith('__imp_'):
                found = imports.crt('__imp_' + sym)
                if found and found[0] != 'import':
                    found = None
            if found is None and sym.startswith('__imp_'):
                found = imports.crt(sym[len('__imp_'):])
                if found and found[0] == 'import':
                    slots[sym] = found[1][:2]
                    changed = True
                    continue
            if found and found[0] == 'object':
                crt_objects[found[1]] = found[2]
                changed = True
            elif found and found[0] == 'import':
                slot = sym if sym.startswith('__imp_') else '__imp_' + sym
                slots[slot] = found[1][:2]
                if not sym.startswith('__imp_'):
                    # Called by its plain name: a function (ld -r does no auto-import, so no
                    # compiled code reaches a DLL variable that way).
                    thunks.add(sym)
                changed = True
            elif sym in weak:
                # A weak reference with a default in the object (".weak.NAME.OTHER", as GCC
                # names it) gets that default, as a final link would give it; the
                # transactional-memory hooks, whose default is zero, are null.
                default = [d for d, zero in defined.items()
                           if d.startswith('.weak.' + sym + '.') and not zero]
                if default:
                    aliases[sym] = default[0]
                else:
                    nulls.add(sym)
                changed = True
            else:
                raise SystemExit(f'prelink: nothing defines {sym}')
        if not changed:
            break
    else:
        raise SystemExit('prelink: the undefined symbols did not settle')

    # What is left for the final link: the core's kernel32 imports, and the directives name
    # their import library.
    strong, weak = undefined(nm, stripped)
    left = sorted(s for s in strong | weak if s in imports.system)
    dlls = sorted({imports.libs[s] for s in left})
    directive = os.path.join(work, 'drectve.txt')
    with open(directive, 'w') as f:
        f.write(' ' + ' '.join('/DEFAULTLIB:' + d + '.lib' for d in dlls) + ' ')
    keep_file = os.path.join(work, 'keep.txt')
    with open(keep_file, 'w') as f:
        f.write('\n'.join(keep) + '\n')
    run(objcopy, '--only-keep-debug', stage, a.debug_output)
    run(objcopy, '--keep-global-symbols=' + keep_file, stripped, stage + '.local')
    run(objcopy, '--strip-unneeded', '--add-section', '.drectve=' + directive,
        '--set-section-flags', '.drectve=contents,noload,readonly,exclude', stage + '.local',
        a.output)
    mark_directive_section(a.output)
    shutil.rmtree(work)
    bound = {}
    for dll, _ in slots.values():
        bound[dll.lower()] = bound.get(dll.lower(), 0) + 1
    print(f'prelink: {a.output}: bound at the set-up by GetProcAddress: '
          + ', '.join(f'{n} of {d}' for d, n in sorted(bound.items()))
          + f'; imports left to {", ".join(d + ".lib" for d in dlls) or "none"}: '
          + ' '.join(left))


if __name__ == '__main__':
    main()
