#!/usr/bin/env python3
"""Runs private_memory/exhausted.jsonl through the static host and checks what a failed new
inside a command must leave: the doubling array stops growing at the first add that does not
fit (each later add fails too and leaves the count), the commands after it answer, and the
session ends with no host block left.

usage: check_private_memory.py CMD      (CMD: the Wine runner and eplhost_static.exe)

Run by one host only: the address space that runs out is the whole process's, and where the
host's own allocations fall beside the library's is the host's business; the answers before the
failure are exact.
"""
import json
import os
import shlex
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "examples"))
import run_examples  # noqa: E402


def main():
    script = os.path.join(here, "private_memory", "exhausted.jsonl")
    with open(script, encoding="utf-8") as f:
        requests = [line for line in f if line.strip() and not line.startswith("#")]
    answers = run_examples.run_script(shlex.split(sys.argv[1]), script, "")
    counts = [a["result"]["int"] for r, a in zip(requests, answers)
              if json.loads(r).get("call") == "取数组成员数"]
    problems = []
    if not all(a.get("ok") for a in answers):
        problems.append("a request failed: %s" % [a for a in answers if not a.get("ok")][:1])
    grown = [c for i, c in enumerate(counts) if c == i + 2]
    if len(grown) == len(counts) or len(grown) < 15:
        problems.append("the array grew %d times of %d: %s" % (len(grown), len(counts), counts))
    if counts[len(grown):] != [counts[len(grown) - 1]] * (len(counts) - len(grown)):
        problems.append("the count changed after the first failed add: %s" % counts)
    text = [a for r, a in zip(requests, answers) if json.loads(r).get("call") == "到文本"]
    if [a.get("result") for a in text] != [{"text": "[1,2]\n", "hex": "5B312C325D0A"}]:
        problems.append("the object after the failure: %s" % text)
    if answers[-1].get("live_blocks") != 0 or answers[-1].get("bad_frees") != 0:
        problems.append("audit: %s" % answers[-1])
    print("array of %d elements when the copy no longer fit; %s" % (
        counts[len(grown) - 1], "ok" if not problems else "FAIL"))
    for p in problems:
        print("FAIL", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
