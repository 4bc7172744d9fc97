#!/usr/bin/env python3
"""Runs the scripts of examples/ through `eplhost run` and checks each answer.

usage: run_examples.py --servers servers.json --examples DIR [--update] [NAME...] -- EPLHOST...

Each examples/NAME.jsonl is a list of eplhost requests (docs/eplhost.md), one a line; lines that
start with "#" are comments. The requests go to one `eplhost run` process one at a time, and
before a request is sent these placeholders in it are filled in:

  {{HTTP}}        the address of the local crafted-response server, http://127.0.0.1:PORT
  {{hex:K}}       the bytes (hex) of the text or byte-set result of request K (1-based), so that a
                  later command can work on what an earlier one returned, as a program's
                  variable would carry it
  {{out:NAME}}    the latest value of output variable NAME (a JSON number or string)

so a loop of an EPL program is a request repeated, each turn fed by the one before. The answers,
with the server's address put back as {{HTTP}} (and its hex as {{HTTP_HEX}}), must equal
examples/NAME.expected.jsonl line for line. --update writes those files instead (read them
before committing: they are the examples' statement of what the library does).
"""

import argparse
import json
import os
import re
import subprocess
import sys

PLACEHOLDER = re.compile(r"\{\{(HTTP|hex:(\d+)|out:([^}]+))\}\}")


def load_requests(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def run_script(eplhost, requests, http):
    proc = subprocess.Popen(eplhost + ["run"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    answers, outs = [], {}

    def fill(match):
        if match.group(1) == "HTTP":
            return http
        if match.group(2) is not None:
            result = answers[int(match.group(2)) - 1].get("result", {})
            return result.get("hex", result.get("bytes_hex", ""))
        if match.group(3) not in outs:
            raise RuntimeError("no output variable " + match.group(3) + " yet")
        return json.dumps(outs[match.group(3)], ensure_ascii=False)

    try:
        for request in requests:
            line = PLACEHOLDER.sub(fill, request)
            proc.stdin.write(line.encode("utf-8") + b"\n")
            proc.stdin.flush()
            raw = proc.stdout.readline()
            if not raw:
                raise RuntimeError("eplhost ended early: " + proc.stderr.read().decode("utf-8", "replace"))
            answer = json.loads(raw)
            answers.append(answer)
            for name, value in answer.get("outs", {}).items():
                outs[name] = value.get("int", value.get("text"))
        proc.stdin.close()
        rest = proc.stdout.read()
        if proc.wait(timeout=60) != 0 or rest.strip():
            raise RuntimeError("eplhost: exit %d, extra output %r, %s" % (
                proc.returncode, rest[:200], proc.stderr.read().decode("utf-8", "replace")))
    finally:
        if proc.poll() is None:
            proc.kill()
    return answers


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
            got = [normalise(a, http) for a in run_script(eplhost, load_requests(script), http)]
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
