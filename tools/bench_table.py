#!/usr/bin/env python3
"""Runs every benchmark of a build and writes one short table (Markdown) of the figures."""
import json
import os
import platform
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build"
bindir = os.path.join(build, "bin")
outdir = os.path.join(build, "bench")
os.makedirs(outdir, exist_ok=True)
env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))

rows = []  # (what, figure)


def fmt(value, unit):
    return f"{value:.3g} {unit}"


for name in sorted(os.listdir(bindir)):
    if not name.startswith("bench_"):
        continue
    out = os.path.join(outdir, name + ".json")
    run = subprocess.run([os.path.join(bindir, name), "--benchmark_format=console", "--benchmark_out=" + out,
                          "--benchmark_out_format=json"], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:  # Qt's platform notes are noise; show them only when a run fails
        sys.exit(f"{name} failed:\n{run.stderr}")
    with open(out) as f:
        for b in json.load(f)["benchmarks"]:
            unit = b.get("time_unit", "ns")
            if b.get("run_type") == "aggregate":  # a complexity fit: its growth per item, not a time
                if b.get("aggregate_name") == "BigO":
                    rows.append((f"{name[6:]}: {b['run_name']}, growth",
                                 f"{fmt(b['real_coefficient'], unit)} x {b['big_o']}"))
                continue
            extra = ""
            for key in ("bytes", "file_bytes", "pdf_bytes", "size"):
                if key in b:
                    extra = f", {int(b[key]) / 1024:.1f} KiB"
            what = f"{name[6:]}: {b['name']}"
            if name == "bench_rules":
                what += " (366 dates)"
            rows.append((what, fmt(b["real_time"], unit) + extra))

# The command line's long runs against their floors (plain C++, sqlite3).
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_bench  # noqa: E402

rows += cli_bench.rows(cli_bench.measure(build))

# The calendar's start on a real X server against an empty window.
import startup_bench  # noqa: E402

rows += startup_bench.rows(startup_bench.measure(build))

cpu = "unknown"
try:
    with open("/proc/cpuinfo") as f:
        cpu = next(l.split(":", 1)[1].strip() for l in f if l.startswith("model name"))
except (OSError, StopIteration):
    pass
lines = [f"Machine: {cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}", "",
         "| benchmark | time (wall) |", "|---|---|"]
lines += [f"| {what} | {fig} |" for what, fig in rows]
text = "\n".join(lines) + "\n"
with open(os.path.join(outdir, "results.md"), "w") as f:
    f.write(text)
print(text)
