#!/usr/bin/env python3
"""What Windows, Explorer and installers read of PriskHttp.fne: a PE header that asks for the
Windows version the DLL's imports need (6.0, for GetTickCount64) with the GUI subsystem, and a
version resource whose numbers are those of src/host/version.h, with the product's name,
description, copyright and original file name.

Usage: check_dll_header.py OBJDUMP DLL VERSION_H"""
import re
import struct
import subprocess
import sys

objdump, dll, version_h = sys.argv[1:4]
failures = []

with open(version_h, encoding="utf-8") as f:
    header = f.read()
version = tuple(int(re.search(rf"kVersion{part} = (\d+);", header).group(1))
                for part in ("Major", "Minor", "Build"))

# The header fields and the imports, as objdump -p prints them.
dump = subprocess.run([objdump, "-p", dll], check=True, stdout=subprocess.PIPE).stdout.decode()
fields = dict(re.findall(r"^(\w+)\s+([0-9a-fA-F]+)", dump, re.M))
os_version = (int(fields["MajorOSystemVersion"]), int(fields["MinorOSystemVersion"]))
subsystem_version = (int(fields["MajorSubsystemVersion"]), int(fields["MinorSubsystemVersion"]))
image_version = (int(fields["MajorImageVersion"]), int(fields["MinorImageVersion"]))
if "GetTickCount64" in dump and os_version < (6, 0):
    failures.append(f"the DLL imports GetTickCount64 (Windows 6.0) but its OS version is {os_version}")
for name, got, want in (("OS version", os_version, (6, 0)),
                        ("subsystem version", subsystem_version, (6, 0)),
                        ("image version", image_version, version[:2])):
    if got != want:
        failures.append(f"{name} {got[0]}.{got[1]}, expected {want[0]}.{want[1]}")
if int(fields["Subsystem"], 16) != 2:
    failures.append(f"subsystem {fields['Subsystem']}, expected 2 (Windows GUI)")

# The version resource: VS_VERSIONINFO and its blocks, each a length, a value length, a type,
# a UTF-16 key and the value, padded to four bytes.
with open(dll, "rb") as f:
    data = f.read()
key = "VS_VERSION_INFO\0".encode("utf-16-le")
at = data.find(key)
if at < 6:
    print("no version resource (VS_VERSION_INFO) in the DLL")
    sys.exit(1)


def block(offset):
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = data.index(b"\0\0", offset + 6)
    while (end - offset) % 2:
        end = data.index(b"\0\0", end + 1)
    name = data[offset + 6:end].decode("utf-16-le")
    value_at = (end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < offset + length:
        children.append(block(child))
        child = (child + children[-1][3] + 3) & ~3
    return name, value, children, length


root = block(at - 6)
fixed = struct.unpack_from("<13I", root[1])
if fixed[0] != 0xFEEF04BD:
    failures.append("VS_FIXEDFILEINFO signature missing")
file_version = (fixed[2] >> 16, fixed[2] & 0xFFFF, fixed[3] >> 16, fixed[3] & 0xFFFF)
product_version = (fixed[4] >> 16, fixed[4] & 0xFFFF, fixed[5] >> 16, fixed[5] & 0xFFFF)
for name, got in (("file version", file_version), ("product version", product_version)):
    if got != version + (0,):
        failures.append(f"{name} {got}, expected {version + (0,)}")
if fixed[9] != 2:
    failures.append(f"file type {fixed[9]}, expected 2 (a DLL)")

strings = {}
for name, _, children, _ in root[2]:
    if name == "StringFileInfo":
        for table in children:
            for entry, value, _, _ in table[2]:
                strings[entry] = value.decode("utf-16-le").rstrip("\0")
text = ".".join(str(n) for n in version)
expected = {"FileVersion": text, "ProductVersion": text, "OriginalFilename": "PriskHttp.fne"}
for entry, want in expected.items():
    if strings.get(entry) != want:
        failures.append(f"{entry} is {strings.get(entry)!r}, expected {want!r}")
for entry, part in (("ProductName", "澄砾HTTP操作支持库"), ("FileDescription", "编码转换"),
                    ("LegalCopyright", "Copyright")):
    if part not in strings.get(entry, ""):
        failures.append(f"{entry} is {strings.get(entry)!r}, expected it to hold {part!r}")

for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
print(f"PriskHttp.fne: OS 6.0, GUI subsystem, version resource {text}: "
      + ", ".join(f"{k}={v}" for k, v in sorted(strings.items())))
