#!/usr/bin/env python3
"""Runs the scripts of examples/ through `eplhost run` and checks each answer.

usage: run_examples.py --servers servers.json --examples DIR [--update] [NAME...] -- EPLHOST...

Each examples/NAME.jsonl is a list of eplhost requests (docs/eplhost.md), one a line; lines that
start with "#" are comments. Each script runs exactly as a user runs it,

  eplhost run --var HTTP=http://127.0.0.1:PORT examples/NAME.jsonl

with the address of the local crafted-response server for {{HTTP}}; eplhost fills in the other
placeholders itself ({{hex:K}}: an earlier result, {{out:NAME}}: an output variable), so a loop
of an EPL program is a request repeated, each turn fed by the one before. It must exit 0 (every
line answered ok), and its answers, with the server's address put back as {{HTTP}} (and its hex
as {{HTTP_HEX}}), must equal examples/NAME.expected.jsonl line for line. --update writes those
files instead (read them before committing: they are the examples' statement of what the library
does).
"""

import argparse
import json
import os
import subprocess
import sys


def run_script(eplhost, script, http):
    proc = subprocess.run(eplhost + ["run", "--var", "HTTP=" + http, script],
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=90)
    if proc.returncode != 0:
        raise RuntimeError("eplhost: exit %d, %s" % (
            proc.returncode, proc.stderr.decode("utf-8", "replace")))
    return [json.loads(line) for line in proc.stdout.decode("utf-8").splitlines()]


def normalise(answer, http):
    text = json.dumps(answer, ensure_ascii=False, separators=(",", ":"))
    return (text.replace(http, "{{HTTP}}")
                .replace(http.encode().hex().upper(), "{{HTTP_HEX}}"))


def main():
    argv = sys.argv[1:]
    if "--" not in argv:
        print("run_examples.py: give the eplhost command after --", file=sys.stderr)
        return 2
    split = argv.index("--")
    parser = argparse.ArgumentParser()
    parser.add_argument("--servers", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--update", action="store_true")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args(argv[:split])
    eplhost = argv[split + 1:]

    with open(args.servers) as f:
        http = "http://127.0.0.1:%d" % json.load(f)["http"]

    names = args.names or sorted(n[:-len(".jsonl")] for n in os.listdir(args.examples)
                                 if n.endswith(".jsonl") and not n.endswith(".expected.jsonl"))
    failed = 0
    for name in names:
        script = os.path.join(args.examples, name + ".jsonl")
        expected_path = os.path.join(args.examples, name + ".expected.jsonl")
        try:
            got = [normalise(a, http) for a in run_script(eplhost, script, http)]
        except Exception as e:  # noqa: BLE001 - any failure of one script is reported, then the next runs
            print("FAIL %s: %s" % (name, e))
            failed += 1
            continue
        if args.update:
            with open(expected_path, "w", encoding="utf-8") as f:
                f.write("".join(line + "\n" for line in got))
            print("wrote %s (%d answers)" % (expected_path, len(got)))
            continue
        with open(expected_path, encoding="utf-8") as f:
            expected = [line.rstrip("\n") for line in f if line.strip()]
        if got == expected:
            print("ok   %s (%d answers)" % (name, len(got)))
            continue
        failed += 1
        print("FAIL %s" % name)
        for i in range(max(len(got), len(expected))):
            e = expected[i] if i < len(expected) else "(none)"
            g = got[i] if i < len(got) else "(none)"
            if e != g:
                print("  request %d\n    expected %s\n    got      %s" % (i + 1, e, g))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
