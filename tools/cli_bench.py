#!/usr/bin/env python3
"""The command line's long runs side by side with their floors: time (wall) and peak memory
(maxrss of the child), medians of interleaved runs, and the floor's bytes checked against ours.

  days 0001-01-01 9999-12-31            against bench/cli_floor.cpp (plain C++)
  stats --team geel, years 1-9999, CSV  against the same
  diary import / a second import / export of N rows / N other rows into that diary
                                        against sqlite3: .import --csv into a table of the same
                                        columns and index (WAL, synchronous=FULL), and a CSV select

Usage: tools/cli_bench.py BUILD [--runs N] [--rows N]   (or rows(measure(BUILD)) from bench_table.py)
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ZONE = "/usr/share/zoneinfo/Europe/Amsterdam"


def run(argv, env=None, stdin=None):
    """Wall seconds and peak RSS (KiB) of one child. The peak is told by GNU time: a child of
    this Python process would count the memory of the interpreter it was forked from."""
    with tempfile.NamedTemporaryFile("r") as peak:
        t = time.perf_counter()
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + argv, env=env, stdin=stdin,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wall = time.perf_counter() - t
        if p.returncode != 0:
            sys.exit(f"{' '.join(argv)} failed: {p.stderr.decode(errors='replace')}")
        return wall, int(peak.read().split()[-1])


def same_bytes(a, b, env):
    """Whether two programs write the same bytes, compared as they come."""
    pa = subprocess.Popen(a, env=env, stdout=subprocess.PIPE)
    pb = subprocess.Popen(b, env=env, stdout=subprocess.PIPE)
    same = True
    while True:
        x, y = pa.stdout.read(1 << 16), pb.stdout.read(1 << 16)  # whole pieces until the end
        if x != y:
            same = False
            break
        if not x:
            break
    pa.kill(), pb.kill(), pa.wait(), pb.wait()
    return same


def diary_csv(path, rows, text="regel"):
    kinds = [("Verlof", ""), ("Ziek", ""), ("Ruil", "N"), ("Extra dienst", "O"), ("Notitie", "")]
    with open(path, "w") as f:
        f.write("datum,soort,dienst,uren,tekst\n")
        for i in range(rows):
            year, rest = 1900 + i // 2000 % 200, i % 2000
            kind, shift = kinds[i % 5]
            hours = "" if i % 3 else f"{1 + i % 8}.5"
            f.write(f"{year:04d}-{1 + rest // 170:02d}-{1 + rest % 28:02d},{kind},{shift},{hours},{text} {i}\n")


def measure(build, runs=5, rows=100_000):
    bindir = os.path.join(build, "bin")
    cli, floor = os.path.join(bindir, "wendeldag-cli"), os.path.join(bindir, "cli_floor")
    sqlite3 = shutil.which("sqlite3")
    if not (os.path.exists(cli) and os.path.exists(floor)):
        return {}
    work = tempfile.mkdtemp(prefix="wd-cli-bench-")
    env = dict(os.environ, TZ="Europe/Amsterdam", LC_ALL="C.UTF-8", XDG_DATA_HOME=os.path.join(work, "data"))
    stats = ["stats", "--team", "geel", "--from", "0001-01-01", "--to", "9999-12-31", "--format", "csv"]
    pairs = {
        "days": ([cli, "days", "0001-01-01", "9999-12-31"], [floor, "days"]),
        "stats": ([cli] + stats, [floor, "stats", ZONE]),
    }
    for name, (ours, theirs) in pairs.items():  # the same bytes, or the comparison means nothing
        if not same_bytes(ours, theirs, env):
            sys.exit(f"cli_floor {name} writes other bytes than wendeldag-cli")
    figures = {}  # name -> list of (wall, rss)

    def add(name, fig):
        figures.setdefault(name, []).append(fig)

    csv, other = os.path.join(work, "in.csv"), os.path.join(work, "other.csv")
    diary_csv(csv, rows)
    diary_csv(other, rows, "ander")  # the same days and kinds, none of it in the diary yet
    diary = os.path.join(work, "data", "wendeldag", "dagboek.sqlite")
    schema = ("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE entry(datum TEXT, soort TEXT, "
              "dienst TEXT, uren REAL, tekst TEXT); CREATE INDEX entry_day_kind ON entry(datum, soort);")
    floor_db = os.path.join(work, "floor.sqlite")
    for _ in range(runs):
        for name, (ours, theirs) in pairs.items():
            add(name, run(ours, env))
            add(name + " floor", run(theirs, env))
        shutil.rmtree(os.path.join(work, "data"), ignore_errors=True)
        add("import", run([cli, "diary", "import", csv], env))
        add("import again", run([cli, "diary", "import", csv], env))
        add("export", run([cli, "diary", "export", "-o", "-"], env))
        add("import other", run([cli, "diary", "import", other], env))
        if sqlite3:
            for f in (floor_db, floor_db + "-wal", floor_db + "-shm"):
                if os.path.exists(f):
                    os.remove(f)
            subprocess.run([sqlite3, floor_db, schema], check=True, stdout=subprocess.DEVNULL)
            with tempfile.TemporaryFile() as script:
                script.write(f"BEGIN;\n.import --csv --skip 1 {csv} entry\nCOMMIT;\n".encode())
                script.seek(0)
                add("import floor", run([sqlite3, floor_db], env, stdin=script))
            add("export floor", run([sqlite3, "-csv", "-header", floor_db,
                                     "SELECT datum, soort, dienst, uren, tekst FROM entry ORDER BY datum, rowid"], env))
    shutil.rmtree(work, ignore_errors=True)
    return {name: (statistics.median(w for w, _ in f), min(w for w, _ in f), max(w for w, _ in f),
                   statistics.median(r for _, r in f)) for name, f in figures.items()}


def rows(figures, count=100_000):
    out = []
    labels = {"days": "cli: days 0001-01-01 9999-12-31 (3,652,059 lines)",
              "stats": "cli: stats --team geel, years 1-9999, CSV",
              "import": f"cli: diary import, {count:,} rows, new diary",
              "import again": f"cli: diary import, the same {count:,} rows again",
              "export": f"cli: diary export, {count:,} rows",
              "import other": f"cli: diary import, {count:,} other rows into a diary with {count:,} entries"}
    floors = {"days": "days floor", "stats": "stats floor", "import": "import floor", "import again": "import floor",
              "export": "export floor", "import other": "import floor"}
    for name, label in labels.items():
        if name not in figures:
            continue
        med, lo, hi, rss = figures[name]
        text = f"{med * 1000:.0f} ms ({lo * 1000:.0f}-{hi * 1000:.0f}), {rss / 1024:.1f} MB"
        if floors[name] in figures:
            fmed, _, _, frss = figures[floors[name]]
            text += f"; floor {fmed * 1000:.0f} ms, {frss / 1024:.1f} MB; {med / fmed:.2f}x"
        out.append((label, text))
    return out


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--rows", type=int, default=100_000)
    a = ap.parse_args()
    for label, text in rows(measure(a.build, a.runs, a.rows), a.rows):
        print(f"| {label} | {text} |")
