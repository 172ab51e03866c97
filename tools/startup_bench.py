#!/usr/bin/env python3
"""The calendar's start on a real X server against an empty window: start -> window mapped and
start -> first pixels drawn, with openbox, with a window manager that never answers, and with
none. Two floors: an empty main window, and the same with a one-item menu bar (the fonts any
window with text loads). Each mode on a fresh Xvfb (1920x1080), the programs taking turns, a
fresh runtime folder (in memory, as a desktop session's is) and data folder per run; medians.

Under openbox also the windows the keys open, key -> mapped and key -> first pixels: "Beeld" ->
"Jaaroverzicht" (Alt+E, J) and Enter -> the day window, against a window whose menu and Enter
open an empty 784x602 window and dialog. Each run a fresh program, so each is a first opening.

    tools/startup_bench.py BUILD [CALENDAR]     (CALENDAR: another build's bin/wendeldag)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("STARTUP_RUNS", "15"))
MODES = (("openbox", "openbox"), ("silent", "a window manager that never answers"), ("none", "no window manager"))
# The keys of each window the calendar opens, typed in a session with a window manager (without
# one, or with one that gives no focus, nothing has the keyboard).
OPENINGS = (("\"Beeld\" -> \"Jaaroverzicht\"", "Alt_L+e,j"), ("Enter -> day window", "Return"))


def wait_for(ready, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if ready():
            return True
        time.sleep(0.05)
    return False


def free_display():
    for n in range(500 + os.getpid() % 200, 900):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    raise RuntimeError("no free X display")


def has_manager(env):
    r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True)
    return r.returncode == 0 and "window id" in r.stdout


# A desktop session's runtime folder (/run/user/UID) is in memory; one on disk would add the
# lock file's sync to every start, which no user pays.
RUNTIME_BASE = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None


def one_run(probe, program, mode, env, keys=None):
    with tempfile.TemporaryDirectory(prefix="wd-start-") as home, \
            tempfile.TemporaryDirectory(prefix="wd-run-", dir=RUNTIME_BASE) as runtime:
        run_env = dict(env, HOME=home, XDG_RUNTIME_DIR=runtime,
                       XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                       QT_QPA_PLATFORM="xcb")
        os.chmod(runtime, 0o700)
        cmd = [probe] + (["--silent-manager"] if mode == "silent" else []) + (["--keys", keys] if keys else [])
        cmd += program
        r = subprocess.run(cmd, env=run_env, capture_output=True, text=True, timeout=60)
        if r.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd)}: {r.stderr.strip()}")
        figures = [float(v) for v in r.stdout.split()]
        return tuple(figures[2:] if keys else figures)


def measure(build, calendar=None):
    """[(mode text, {"calendar": (mapped, painted), "floor": (mapped, painted)})] or a reason."""
    bindir = os.path.join(build, "bin")
    probe = os.path.join(bindir, "startup_probe")
    floor = os.path.join(bindir, "startup_floor")
    calendar = calendar or os.path.join(bindir, "wendeldag")
    missing = [p for p in (probe, floor, calendar) if not os.path.exists(p)]
    missing += [t for t in ("Xvfb", "openbox", "xprop") if not shutil.which(t)]
    if missing:
        return "not measured: " + ", ".join(missing) + " missing"
    results = []
    for mode, text in MODES:
        n = free_display()
        env = dict(os.environ, DISPLAY=f":{n}")
        # -noreset: the server stays as it is between runs, when no program is connected.
        server = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wm = None
        try:
            if not wait_for(lambda: subprocess.run(["xprop", "-root"], env=env, capture_output=True).returncode == 0):
                return "not measured: Xvfb did not start"
            if mode == "openbox":
                # openbox gives up on a server that is still starting: it is started again.
                for _ in range(3):
                    wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    if wait_for(lambda: has_manager(env) or wm.poll() is not None) and has_manager(env):
                        break
                    wm.kill()
                    wm.wait()
                    wm = None
                if not wm:
                    return "not measured: openbox did not start"
            times = {"calendar": [], "floor": [], "menu": []}
            for _ in range(RUNS):
                for name, program in (("floor", [floor]), ("menu", [floor, "menu"]), ("calendar", [calendar])):
                    times[name].append(one_run(probe, program, mode, env))
            results.append((text, {k: tuple(statistics.median(t[i] for t in v) for i in (0, 1))
                                   for k, v in times.items()}))
            if mode != "openbox":
                continue
            for what, keys in OPENINGS:
                times = {"calendar": [], "floor": []}
                for _ in range(RUNS):
                    for name, program in (("floor", [floor, "open"]), ("calendar", [calendar])):
                        times[name].append(one_run(probe, program, mode, env, keys))
                results.append((what, {k: tuple(statistics.median(t[i] for t in v) for i in (0, 1))
                                       for k, v in times.items()}))
        finally:
            for p in (wm, server):
                if p:
                    p.terminate()
                    try:
                        p.wait(5)
                    except subprocess.TimeoutExpired:
                        p.kill()
    return results


def rows(results):
    """Table rows: (what, figure)."""
    if isinstance(results, str):
        return [("start on X", results)]
    out = []
    for text, r in results:
        if "menu" not in r:
            for i, what in ((0, "mapped"), (1, "painted")):
                c, f = r["calendar"][i], r["floor"][i]
                out.append((f"{text}: key -> window {what}, openbox (calendar / empty window)",
                            f"{c:.1f} / {f:.1f} ms ({c / f:.2f}x)"))
            continue
        for i, what in ((0, "mapped"), (1, "painted")):
            c, f, m = r["calendar"][i], r["floor"][i], r["menu"][i]
            out.append((f"start -> window {what}, {text} (calendar / empty window / with a menu bar)",
                        f"{c:.0f} / {f:.0f} / {m:.0f} ms ({c / f:.2f}x / {c / m:.2f}x)"))
    return out


if __name__ == "__main__":
    for what, figure in rows(measure(sys.argv[1] if len(sys.argv) > 1 else "build",
                                     sys.argv[2] if len(sys.argv) > 2 else None)):
        print(f"| {what} | {figure} |")
