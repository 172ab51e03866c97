#!/usr/bin/python3
"""The calendar on a Wayland desktop: weston (headless, with XWayland) started here, in a private
runtime folder and a private D-Bus session.

- In a Wayland session that serves X programs, the calendar runs through XWayland by itself:
  its window is an X window on weston's X display; "Bladeren" puts the navigator on the
  calendar's top-left corner (weston's X window manager puts it over the menu bar, on the
  window's own corner, whatever place the calendar asks for); a second start ends with status 0 and leaves one calendar.
- weston's X window manager cannot keep a window on top: "Altijd in beeld" is disabled
  (read through AT-SPI) instead of ticking to no effect.
- Asked for Wayland itself (QT_QPA_PLATFORM=wayland), the calendar runs natively and the same
  item is disabled too: Wayland gives no program that power.
weston shows nothing of which window is active to a client, so activation is not checked here.

Usage: wayland_check.py WENDELDAG [SHOTS_FOLDER]
Exit status 77 (skipped) when a program it needs is missing, with the reason.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from desktop_session import enter_private_session, fail, stop, wait_for

class Desktop:
    def __init__(self, root, app):
        self.root, self.app, self.procs = root, app, []
        self.log = os.path.join(root, "weston.log")
        # Pixman draws real pixels; without it headless weston has nothing to take a screenshot of.
        self.weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=wd-wayland", "--xwayland", "--width=1280",
             "--height=1024", "--idle-time=0", "--debug", "--use-pixman"],
            env=dict(os.environ, XDG_RUNTIME_DIR=root), stdout=open(self.log, "w"), stderr=subprocess.STDOUT)
        found = wait_for(lambda: self.weston.poll() is not None or re.search(r"xserver listening on display (:\d+)",
                                                                           open(self.log).read()))
        if not found or self.weston.poll() is not None:
            fail("weston did not come up with XWayland:\n" + open(self.log).read()[-2000:])
        self.display = found.group(1)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=root, WAYLAND_DISPLAY="wd-wayland", DISPLAY=self.display,
                        XDG_SESSION_TYPE="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", HOME=root,
                        XDG_DATA_HOME=root + "/data", XDG_STATE_HOME=root + "/state", XDG_CONFIG_HOME=root + "/config")
        self.env.pop("QT_QPA_PLATFORM", None)

    def x(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True).stdout.strip()

    def start(self, **extra):
        p = subprocess.Popen([self.app], env=dict(self.env, **extra))
        self.procs.append(p)
        return p

    def screenshot(self, folder, name):
        if not folder:
            return
        before = set(os.listdir(self.root))
        try:
            subprocess.run(["weston-screenshooter"], env=self.env, cwd=self.root, capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:
            print("weston-screenshooter did not answer: no screenshot " + name)
            return
        new = [f for f in set(os.listdir(self.root)) - before if f.endswith(".png")]
        if new:
            shutil.copy(os.path.join(self.root, new[0]), os.path.join(folder, name))

    def stop(self):
        stop(self.procs + [self.weston])


def calendar_app(pyatspi, pid):
    """The calendar of process `pid` (one that ended may still be listed for a while)."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        try:
            if a is not None and a.name == "wendeldag" and a.get_process_id() == pid and a.childCount > 0:
                return a
        except Exception:  # gone while asked
            continue
    return None


def on_top_items(pyatspi, pid):
    app = wait_for(lambda: calendar_app(pyatspi, pid))
    if app is None:
        desktop = pyatspi.Registry.getDesktop(0)
        seen = []
        for i in range(desktop.childCount):
            try:
                a = desktop.getChildAtIndex(i)
                seen.append((a.name, a.get_process_id(), a.childCount))
            except Exception as e:
                seen.append(repr(e))
        fail("the calendar did not appear in the accessibility tree: pid %d alive=%s seen=%r" % (pid, os.path.exists("/proc/%d" % pid), seen))
    items = wait_for(lambda: pyatspi.findAllDescendants(app, lambda n: n is not None and n.name == "Altijd in beeld"))
    if not items:
        fail("no 'Altijd in beeld' item in the accessibility tree")
    return any(it.getState().contains(pyatspi.STATE_SENSITIVE) for it in items)


def geometry(desk, window):
    out = desk.x("xdotool", "getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def main():
    if len(sys.argv) not in (2, 3):
        fail("usage: wayland_check.py WENDELDAG [SHOTS_FOLDER]")
    app = sys.argv[1]
    shots = sys.argv[2] if len(sys.argv) == 3 else ""
    enter_private_session("WD_WAYLAND_SESSION", ("weston", "Xwayland", "xdotool", "dbus-run-session"),
                          "weston, xwayland, xdotool, dbus", wayland=True)

    import pyatspi

    root = tempfile.mkdtemp(prefix="wd-wayland-")
    os.chmod(root, 0o700)
    desk = Desktop(root, app)
    try:
        # Through XWayland, by itself.
        first = desk.start()
        window = wait_for(lambda: desk.x("xdotool", "search", "--onlyvisible", "--name", "^Wendeldag"), 30)
        if not window:
            fail("no X window of the calendar on weston's X display: it did not choose XWayland")
        window = window.split()[0]
        if on_top_items(pyatspi, first.pid):
            fail("'Altijd in beeld' can be ticked on weston, whose window manager cannot keep a window on top")

        # "Bladeren": the navigator over the top-left corner of the sheet (just below the menu bar).
        # Chosen through the accessibility tree: weston gives the X display's keyboard to no one.
        bladeren = pyatspi.findDescendant(calendar_app(pyatspi, first.pid), lambda n: n is not None and n.name == "Bladeren")
        if bladeren is None:
            fail("no 'Bladeren' item in the accessibility tree")
        bladeren.queryAction().doAction(0)
        navigator = wait_for(lambda: [w for w in desk.x("xdotool", "search", "--onlyvisible", "--name", "").split()
                                      if w != window and geometry(desk, w)[2:] == (60, 60)], 10)
        if not navigator:
            fail("no 60 x 60 navigator after 'Bladeren': " + repr([(w, geometry(desk, w)) for w in desk.x(
                "xdotool", "search", "--onlyvisible", "--name", "").split()]))
        nx, ny, _, _ = geometry(desk, navigator[0])
        mx, my, mw, mh = geometry(desk, window)
        # weston's X window manager puts a tool window at its parent's corner whatever the place
        # asked for, so on weston the navigator may cover the menu bar; it must not be elsewhere.
        if not (mx <= nx <= mx + 10 and my <= ny <= my + 40):
            fail(f"navigator at {nx},{ny}; the calendar's client area is at {mx},{my} ({mw} x {mh})")
        print(f"XWayland: calendar at {mx},{my}, navigator at {nx},{ny}")
        desk.screenshot(shots, "desktop-weston-xwayland.png")

        # A second start: status 0, one calendar.
        second = subprocess.run([app], env=desk.env, timeout=30)
        if second.returncode != 0 or first.poll() is not None:
            fail(f"second start: status {second.returncode}, first {'ended' if first.poll() is not None else 'runs'}")
        first.terminate()
        first.wait(10)

        # Natively on Wayland, asked for by name.
        native = desk.start(QT_QPA_PLATFORM="wayland")
        if wait_for(lambda: native.poll() is not None, 2):
            fail(f"the calendar on native Wayland ended with status {native.returncode}")
        if on_top_items(pyatspi, native.pid):
            fail("'Altijd in beeld' can be ticked on native Wayland, where no program can keep itself on top")
        if native.poll() is not None:
            fail("the calendar on native Wayland ended")
        time.sleep(0.5)
        desk.screenshot(shots, "desktop-weston-native.png")
        print("native Wayland: 'Altijd in beeld' disabled")
    finally:
        desk.stop()
        shutil.rmtree(root, ignore_errors=True)
    print("OK")


if __name__ == "__main__":
    main()
