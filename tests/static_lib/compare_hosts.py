#!/usr/bin/env python3
"""Runs JSON-lines scripts through eplhost with the DLL and through eplhost_static with the
static library, and requires the same answers, line for line, and a clean allocation audit.

usage: compare_hosts.py --servers servers.json --dll CMD --static CMD SCRIPT_OR_DIR...

CMD is one shell word list (the Wine runner and the executable). Each script is run by one host
process, as `eplhost run --var HTTP=URL SCRIPT` (tests/examples/run_examples.py), which fills the
placeholders itself; each run must exit 0, every line answered ok. No audit
may show a bad free, and the scripts named by --clean-end must end with an audit of no block. The static host also fails (exit 3) when
the library called any function its clash object defines.
"""
import argparse
import json
import os
import shlex
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples"))
import run_examples  # noqa: E402


def scripts_of(paths):
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if name.endswith(".jsonl") and not name.endswith(".expected.jsonl"):
                    yield os.path.join(path, name)
        else:
            yield path


def clean_end(script, paths):
    script = os.path.abspath(script)
    return any(script == os.path.abspath(p) or script.startswith(os.path.abspath(p) + os.sep)
               for p in paths)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--servers", required=True)
    p.add_argument("--dll", required=True)
    p.add_argument("--static", required=True)
    p.add_argument("--clean-end", action="append", default=[],
                   help="scripts (or folders of them) whose last answer is an audit of no block")
    p.add_argument("scripts", nargs="+")
    a = p.parse_args()
    with open(a.servers) as f:
        http = "http://127.0.0.1:%d" % json.load(f)["http"]
    failed = 0
    for script in scripts_of(a.scripts):
        answers = {}
        for kind, command in (("dll", a.dll), ("static", a.static)):
            try:
                got = run_examples.run_script(shlex.split(command), script, http)
                answers[kind] = [run_examples.normalise(x, http) for x in got]
            except Exception as e:  # noqa: BLE001 - report, then the next script
                answers[kind] = None
                print("FAIL %s (%s): %s" % (os.path.basename(script), kind, e))
        dll, static = answers["dll"], answers["static"]
        if dll is None or static is None:
            failed += 1
            continue
        problems = []
        for i, (x, y) in enumerate(zip(dll, static)):
            if x != y:
                problems.append("answer %d:\n  dll    %s\n  static %s" % (i + 1, x[:400], y[:400]))
        for i, line in enumerate(static):
            answer = json.loads(line)
            if answer.get("bad_frees", 0) != 0:
                problems.append("bad free by answer %d: %s" % (i + 1, line))
        end = json.loads(static[-1]) if static else {}
        if clean_end(script, a.clean_end) and end.get("live_blocks") != 0:
            problems.append("the script ends with host blocks left: %s" % static[-1:])
        if len(dll) != len(static):
            problems.append("%d answers against %d" % (len(dll), len(static)))
        if problems:
            failed += 1
            print("FAIL %s\n%s" % (os.path.basename(script), "\n".join(problems[:10])))
        else:
            print("ok   %s (%d answers, same from both)" % (os.path.basename(script), len(dll)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
