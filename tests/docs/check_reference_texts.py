#!/usr/bin/env python3
"""The command reference says what the descriptor says, readable as written, and its examples are
EPL: every explanation, name and constant text of the descriptor stands in docs/commands.md as
the descriptor holds it (no Markdown escapes such as "\\\\u6F84" or "&amp;quot;" in the file; a
run of character references may stand in a code span, which shows it as written), and no text
constant “…” in the example code holds an ASCII double quote, which EPL's text constants
cannot hold.

Usage: check_reference_texts.py SOURCE_DIR EPLHOST [PREFIX...] (PREFIX: the Wine runner of the
Windows build, before the executable)."""
import json
import re
import subprocess
import sys

src = sys.argv[1]
host = sys.argv[2:]
failures = []

catalogue = json.loads(subprocess.run(host + ["describe", "--json"], check=True,
                                      stdout=subprocess.PIPE).stdout.decode("utf-8"))
with open(f"{src}/docs/commands.md", encoding="utf-8") as f:
    reference = f.read()

# A code span around character references is how the file shows them as written.
plain = re.sub(r"`((?:&#?[0-9A-Za-z]+;)+)`", r"\1", reference)

texts = []
for command in catalogue["commands"]:
    texts.append((command["english"], command["explanation"]))
    for arg in command["args"]:
        texts.append((f'{command["english"]} {arg["name"]}', arg["explanation"]))
for datatype in catalogue["datatypes"]:
    texts.append((datatype["name"], datatype["explanation"]))
    for member in datatype["members"]:
        texts.append((f'{datatype["name"]}.{member["name"]}', member["explanation"]))
checked = 0
for where, text in texts:
    if text in (None, "", "NULL"):
        continue
    shown = text.replace("\r", "").replace("\n", " ")
    checked += 1
    if shown not in plain:
        failures.append(f"{where}: the descriptor's text is not in docs/commands.md as written: {shown}")

for pattern, what in ((r"&amp;", "an escaped ampersand"),
                      (r"\\\\[A-Za-z]", "a doubled backslash before a letter")):
    for m in re.finditer(pattern, reference):
        line = reference.count("\n", 0, m.start()) + 1
        failures.append(f"docs/commands.md:{line}: {what} ({m.group(0)})")

# Example code: the fenced blocks. A comment starts at "'" outside a text constant.
in_code = False
for number, line in enumerate(reference.split("\n"), 1):
    if line.startswith("```"):
        in_code = not in_code
        continue
    if not in_code:
        continue
    in_text = False
    for c in line:
        if in_text:
            if c == "”":
                in_text = False
            elif c == '"':
                failures.append(f"docs/commands.md:{number}: ASCII double quote inside a text "
                                f"constant (write #引号 joined with ＋): {line.strip()}")
                break
        elif c == "“":
            in_text = True
        elif c == "'":
            break

for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
print(f"docs/commands.md: {checked} descriptor texts as written, example text constants clean")
