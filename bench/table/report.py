#!/usr/bin/env python3
"""Turns the benchmark rows (JSON lines from table_bench and http_bench.sh) into the table:
prints it, and writes results.md and results.json beside the rows.
  report.py OUT_DIR ROWS_FILE... [--load TEXT]"""
import json
import sys

TITLES = {
    "main": "Linux (libpriskhttp.so through eplhost_core) beside the anchors",
    "wine": "Windows DLL (PriskHttp.fne) under Wine",
    "growth": "Growth: cost per byte or per member as the input grows",
    "percall": "Per-call cost of a small command through the ABI",
}


def verdict(row):
    kind = row.get("kind", "ratio")
    if kind == "report":
        return "report"
    if kind == "max":
        return "ok" if row["ours_value"] <= row["target"] else "BELOW"
    return "ok" if row["ratio"] >= row["target"] else "BELOW"


def target_text(row):
    kind = row.get("kind", "ratio")
    if kind == "report":
        return "report"
    if kind == "max":
        return "≤ %g × input" % row["target"] if "input" in row["ours"] else "≤ %g" % row["target"]
    return "≥ %g" % row["target"]


def main():
    args = sys.argv[1:]
    load = ""
    if "--load" in args:
        i = args.index("--load")
        load = args[i + 1]
        del args[i:i + 2]
    out_dir, files = args[0], args[1:]
    rows = []
    for name in files:
        try:
            with open(name, encoding="utf-8") as f:
                rows += [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            pass
    md = ["# Benchmark results", ""]
    if load:
        md += ["Machine load while measured: " + load, ""]
    md += ["Ratio: ours / anchor, higher is better (the anchor's time over ours; for memory rows "
           "the anchor's use over ours, the target then bounds our multiple of the input). "
           "Medians of repeated runs; only ratios from one run compare.", ""]
    for table in ["main", "wine", "growth", "percall"]:
        part = [r for r in rows if r.get("table", "main") == table]
        if not part:
            continue
        md += ["## " + TITLES[table], ""]
        if table in ("main", "wine"):
            md += ["| workload | anchor | ours | anchor's | ratio | target | verdict | peak memory | memcpy ceiling |",
                   "|---|---|---|---|---|---|---|---|---|"]
            for r in part:
                md.append("| %s | %s | %s | %s | %.2f | %s | %s | %s | %s |" % (
                    r["workload"], r["anchor"], r["ours"], r["theirs"], r["ratio"], target_text(r),
                    verdict(r), r.get("memory") or "", r.get("ceiling") or ""))
        elif table == "growth":
            md += ["| workload | measure | ours | spread |", "|---|---|---|---|"]
            for r in part:
                md.append("| %s | %s | %s | %s |" % (r["workload"], r["anchor"], r["ours"], r["theirs"]))
        else:
            md += ["| command | through the ABI | direct C++ call | direct / ABI |", "|---|---|---|---|"]
            for r in part:
                md.append("| %s | %s | %s | %.2f |" % (r["workload"], r["ours"], r["theirs"], r["ratio"]))
        md.append("")
    text = "\n".join(md)
    with open(out_dir + "/results.md", "w", encoding="utf-8") as f:
        f.write(text)
    keep = ["workload", "anchor", "ours", "theirs", "ratio", "target"]
    listing = []
    for r in rows:
        entry = {k: r[k] for k in keep}
        entry["ratio"] = round(float(r["ratio"]), 3)
        entry["target"] = float(r["target"])
        entry.update({"table": r.get("table", "main"), "kind": r.get("kind", "ratio"), "verdict": verdict(r)})
        if r.get("memory"):
            entry["memory"] = r["memory"]
        if r.get("ceiling"):
            entry["ceiling"] = r["ceiling"]
        listing.append(entry)
    with open(out_dir + "/results.json", "w", encoding="utf-8") as f:
        json.dump(listing, f, ensure_ascii=False, indent=1)
    print(text)


if __name__ == "__main__":
    main()
