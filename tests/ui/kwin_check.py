#!/usr/bin/python3
"""The calendar natively on KDE Plasma's compositor: kwin_wayland (virtual, no screen) started
here, in a private runtime folder and a private D-Bus session.

A launcher (tests/ui/wayland_launcher: an active window that asks KWin for an activation token,
as a desktop's launcher does) takes the front from the running calendar; a second start of the
calendar with that token in XDG_ACTIVATION_TOKEN ends with status 0 and the first calendar is
the active window again, also when it was minimised (by a KWin script) meanwhile. Which window is active is read from outside, through
AT-SPI, where Qt reports what the compositor told it.

"Bladeren" puts the navigator (60 x 60) on the sheet's top-left corner, just below the menu bar:
KWin's own screenshot, before and after, shows where it appeared. When KWin makes the calendar
wider (a script of its own, as its window rules or tiling do), the calendar takes the height that
keeps its proportion.

Usage: kwin_check.py WENDELDAG LAUNCHER
Exit status 77 (skipped) when a program it needs is missing, with the reason.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import enter_private_session, fail, stop, wait_for  # noqa: E402
from wayland_check import calendar_app  # noqa: E402


def main_window(pyatspi, app):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.getRole() == pyatspi.ROLE_FRAME and w.name.startswith("Wendeldag"):
            return w
    return None


def active(pyatspi, window):
    return window.getState().contains(pyatspi.STATE_ACTIVE)


def screenshot():
    """The screen as KWin shows it: (width, height, rows of 32-bit pixels as bytes)."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    r, w = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(w)
    os.close(w)
    reply, _ = bus.call_with_unix_fd_list_sync(
        "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureActiveScreen",
        GLib.Variant("(a{sv}h)", ({}, index)), GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 10000, fds, None)
    info = reply.unpack()[0]
    width, height, stride = info["width"], info["height"], info["stride"]
    data = b""
    while len(data) < stride * height:
        chunk = os.read(r, 1 << 20)
        if not chunk:
            break
        data += chunk
    os.close(r)
    return width, height, [data[y * stride:y * stride + width * 4] for y in range(height)]


def lit(shot, point):
    x, y = point
    return shot[2][y][4 * x:4 * x + 3] != b"\0\0\0"


def lit_box(shot):
    """Left, top, width, height of what is not the black desktop."""
    width, height, rows = shot
    lit = [(x, y) for y in range(height) for x in range(0, width, 2) if rows[y][4 * x:4 * x + 3] != b"\0\0\0"]
    if not lit:
        fail("the screenshot shows no window")
    left, top = min(x for x, _ in lit), min(y for _, y in lit)
    return left, top, max(x for x, _ in lit) + 2 - left, max(y for _, y in lit) + 1 - top


SCRIPTS = [0]


def kwin_script(root, source):
    """Runs `source` as a KWin script (each under a name of its own: KWin loads a name once)."""
    SCRIPTS[0] += 1
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
    path = os.path.join(root, "script%d.js" % SCRIPTS[0])
    with open(path, "w") as f:
        f.write(source)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    bus.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                  GLib.Variant("(ss)", (path, "wendeldag-test-%d" % SCRIPTS[0])), GLib.VariantType("(i)"), 0, 5000, None)
    bus.call_sync("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "start", None, None, 0, 5000, None)


def navigator_place(before, after):
    """The calendar's top-left corner (its first pixel that is not the black desktop) and the
    top-left corner of the 60 x 60 square that changed most when the navigator appeared."""
    width, height, rows = before
    _, _, later = after
    lit = [(x, y) for y in range(0, height, 2) for x in range(0, width, 2) if rows[y][4 * x:4 * x + 3] != b"\0\0\0"]
    if not lit:
        fail("the screenshot shows no window")
    left, top = min(x for x, _ in lit), min(y for _, y in lit)
    changed = [[rows[y][4 * x:4 * x + 4] != later[y][4 * x:4 * x + 4] for x in range(width)] for y in range(height)]
    # Counted on a grid of 3 pixels: the place, not the pixel, is what is checked.
    best = max(((sum(changed[y + j][x + i] for j in range(0, 60, 3) for i in range(0, 60, 3)), x, y)
                for y in range(0, height - 60, 3) for x in range(0, width - 60, 3)))
    return (left, top), best


def main():
    if len(sys.argv) != 3:
        fail("usage: kwin_check.py WENDELDAG LAUNCHER")
    app, launcher = sys.argv[1], sys.argv[2]
    enter_private_session("WD_KWIN_SESSION", ("kwin_wayland", "dbus-run-session"), "kwin-wayland, dbus",
                          wayland=True)

    import pyatspi

    root = tempfile.mkdtemp(prefix="wd-kwin-")
    os.chmod(root, 0o700)
    # kwin_wayland carries a file capability, which a container without the privilege to grant it
    # refuses to start; a copy has none and KWin only wants it to raise its file limit. KWin knows
    # itself by its file name.
    os.mkdir(os.path.join(root, "bin"))
    kwin = os.path.join(root, "bin", "kwin_wayland")
    shutil.copy(shutil.which("kwin_wayland"), kwin)
    env = dict(os.environ, XDG_RUNTIME_DIR=root, HOME=root, XDG_CONFIG_HOME=root + "/config",
               XDG_DATA_HOME=root + "/data", XDG_STATE_HOME=root + "/state", XDG_SESSION_TYPE="wayland",
               WAYLAND_DISPLAY="wd-kwin", QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("DISPLAY", None)
    env.pop("XDG_ACTIVATION_TOKEN", None)
    log = open(os.path.join(root, "kwin.log"), "w")
    # KWin itself stays out of the accessibility tree (it would answer the test's questions while the
    # test waits for it) and lets the test take screenshots.
    kwin_env = dict(env, QT_QPA_PLATFORM="", KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1")
    kwin_env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")
    compositor = subprocess.Popen([kwin, "--virtual", "--no-lockscreen", "--no-global-shortcuts", "--socket",
                                   "wd-kwin", "--width", "800", "--height", "600"],
                                  env=kwin_env, stdout=log, stderr=subprocess.STDOUT)
    procs = [compositor]
    try:
        if not wait_for(lambda: compositor.poll() is not None or os.path.exists(os.path.join(root, "wd-kwin"))) \
                or compositor.poll() is not None:
            fail("kwin_wayland did not come up:\n" + open(log.name).read()[-2000:])
        calendar = subprocess.Popen([app], env=env)
        procs.append(calendar)
        found = wait_for(lambda: calendar_app(pyatspi, calendar.pid) and main_window(
            pyatspi, calendar_app(pyatspi, calendar.pid)))
        if not found:
            fail("the calendar did not appear in the accessibility tree")
        window = found
        if not wait_for(lambda: active(pyatspi, window), 10):
            fail("the calendar did not become the active window when it opened")
        # A point of the calendar's bottom left, which the launcher's small window leaves alone.
        left, top, width, height = lit_box(screenshot())
        corner = (left + 3, top + height - 3)

        starter = subprocess.Popen([launcher], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        procs.append(starter)
        line = starter.stdout.readline().strip()
        if not line.startswith("token "):
            fail("the launcher got no activation token from KWin: " + repr(line))
        if not wait_for(lambda: not active(pyatspi, window), 10):
            fail("the calendar stayed active when the launcher's window opened")
        # And the calendar is minimised, as by its title bar's button.
        kwin_script(root, "workspace.clientList().forEach(function (c) {"
                          " if (c.caption.indexOf('Wendeldag') == 0) c.minimized = true; });")
        if not wait_for(lambda: not lit(screenshot(), corner), 10):
            fail("KWin did not minimise the calendar")

        second = subprocess.run([app], env=dict(env, XDG_ACTIVATION_TOKEN=line[6:]), timeout=30)
        if second.returncode != 0 or calendar.poll() is not None:
            fail(f"second start: status {second.returncode}, first {'ended' if calendar.poll() is not None else 'runs'}")
        if not wait_for(lambda: active(pyatspi, window) and lit(screenshot(), corner), 10):
            fail("the second start with the launcher's token did not bring the minimised calendar to the front")
        print("KWin: a second start with a launcher's token brought the calendar to the front")

        # "Bladeren", chosen through the accessibility tree.
        starter.stdin.close()
        starter.wait(10)
        bladeren = pyatspi.findDescendant(calendar_app(pyatspi, calendar.pid),
                                          lambda n: n is not None and n.name == "Bladeren")
        if bladeren is None:
            fail("no 'Bladeren' item in the accessibility tree")
        before = screenshot()
        bladeren.queryAction().doAction(0)
        place = wait_for(lambda: (lambda p: p if p[1][0] > 200 else None)(navigator_place(before, screenshot())), 10)
        if not place:
            fail("no navigator appeared after 'Bladeren'")
        (left, top), (_, nx, ny) = place
        # The menu bar is less than 40 pixels high.
        if not (abs(nx - left) <= 3 and top < ny <= top + 40):
            fail(f"navigator at {nx},{ny}; the calendar's top-left corner is at {left},{top}")
        print(f"KWin: calendar at {left},{top}, navigator at {nx},{ny}")

        # KWin makes the calendar 150 pixels wider; it answers with the height for that width:
        # three quarters of the width plus the menu bar (it has no frame here).
        menu = ny - top
        _, _, width, height = lit_box(screenshot())
        kwin_script(root, "workspace.clientList().forEach(function (c) {"
                          " if (c.caption.indexOf('Wendeldag') == 0) { var g = c.frameGeometry;"
                          f" c.frameGeometry = {{x: g.x, y: g.y, width: g.width + 150, height: g.height}}; }} }});")
        wanted = ((width + 150), (width + 150) * 3 // 4 + menu)
        seen = wait_for(lambda: (lambda b: b[2:] if abs(b[2] - wanted[0]) <= 2 and abs(b[3] - wanted[1]) <= 3
                                 else None)(lit_box(screenshot())), 10)
        if not seen:
            fail(f"after KWin made it wider the calendar is {lit_box(screenshot())[2:]}, not about {wanted}")
        print(f"KWin: {width} x {height} made 150 wider, the calendar took {seen[0]} x {seen[1]}")

        # As a resize drag ends, a compositor gives its last size once more, after the calendar
        # answered during the drag: the calendar answers once more. (A compositor that insists at
        # once gets two answers in a row: tests/window_rules, where the clock is the test's.)
        kwin_script(root, "workspace.clientList().forEach(function (c) {"
                          " if (c.caption.indexOf('Wendeldag') == 0) { var g = c.frameGeometry;"
                          f" c.frameGeometry = {{x: g.x, y: g.y, width: g.width, height: {height}}}; }} }});")
        # The old height stands only until the calendar answers; a quick answer may pass unseen.
        wait_for(lambda: lit_box(screenshot())[3] <= height + 3, 3)
        again = wait_for(lambda: (lambda b: b[2:] if abs(b[3] - wanted[1]) <= 3 else None)(lit_box(screenshot())), 10)
        if not again:
            fail(f"given its old height once more the calendar stayed {lit_box(screenshot())[2:]}, not about {wanted}")
        print(f"KWin: the old height given again, the calendar took {again[0]} x {again[1]}")
    finally:
        stop(reversed(procs))
        shutil.rmtree(root, ignore_errors=True)
    print("OK")


if __name__ == "__main__":
    main()
