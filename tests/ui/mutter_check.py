#!/usr/bin/python3
"""The calendar natively on GNOME's compositor: mutter, nested in an Xvfb started here (so that it
has a seat, fed by the X server's pointer and keyboard, which xdotool drives), in a private runtime
folder and a private D-Bus session.

mutter lets a window come to the front only with a token that names a real click or key of the
user, so the launcher (tests/ui/wayland_launcher) asks for one after a key typed into it. The
calendar, minimised by mutter's own key (Super+H), comes back to the front when a second start
gets that token in XDG_ACTIVATION_TOKEN. Ctrl+B puts the navigator (60 x 60) on the sheet's
top-left corner, just below the menu bar. Dragging the calendar's right edge with the mouse ends
with the sheet in its proportion.

What the screen shows is read from the Xvfb's frame buffer (its -fbdir file), where mutter draws
its whole screen; which window is active, through AT-SPI.

With "xwayland": the calendar as GNOME users get it by default, through mutter's XWayland (its
window an X window there); "Altijd in beeld" can be ticked and keeps it over another window that
is made active.

Usage: mutter_check.py WENDELDAG LAUNCHER [xwayland]
Exit status 77 (skipped) when a program it needs is missing, with the reason.
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import enter_private_session, fail, stop, wait_for  # noqa: E402
from kwin_check import active, main_window  # noqa: E402
from wayland_check import calendar_app, on_top_items  # noqa: E402

# Where the pointer rests between the steps: inside mutter's screen (the X server sends typed
# keys to the window under the pointer), away from the windows.
PARK = (790, 590)


# mutter dithers its desktop anew at each repaint, a step of one in a colour here and there; a
# pixel counts as changed when it changed beyond that. Two roundings, half a step apart, of each
# colour to steps of 16: a change of one crosses a step of at most one of them.
COARSE = bytes(v >> 4 for v in range(256))
SHIFTED = bytes(min(255, v + 8) >> 4 for v in range(256))
NONZERO = bytes([0] + [1] * 255)


class Screen:
    """The Xvfb's frame buffer, an XWD image of 32-bit pixels (least significant byte first)."""

    def __init__(self, path):
        self.path = path

    def shot(self):
        with open(self.path, "rb") as f:
            data = f.read()
        header = struct.unpack(">25I", data[:100])
        size, ncolours = header[0], header[19]
        self.width, self.height, self.stride = header[4], header[5], header[12]
        self.pixels = data[size + 12 * ncolours:]
        self.coarse = self.pixels.translate(COARSE)
        self.shifted = self.pixels.translate(SHIFTED)
        return self

    def at(self, x, y):
        i = y * self.stride + 4 * x
        return self.pixels[i:i + 3]


def changes(a, b, start, length):
    """The bytes a and b differ in beyond the dither, of those from `start` on, as the bits (1 a
    byte) of a number whose first byte stands for the first."""
    def differ(x, y):
        d = int.from_bytes(x[start:start + length], "big") ^ int.from_bytes(y[start:start + length], "big")
        return int.from_bytes(d.to_bytes(length, "big").translate(NONZERO), "big")

    return differ(a.coarse, b.coarse) & differ(a.shifted, b.shifted)


def box(shot, empty, skip=None, within=None):
    """Left, top, width, height of what differs from the empty desktop, leaving out the 40 x 40
    pixels around `skip` (mutter draws the pointer on its screen); only inside `within` (left,
    top, width, height) if given."""
    x0, y0, w, h = within or (0, 0, empty.width, empty.height)
    n = 4 * w
    keep = None
    if skip:
        keep = int.from_bytes(bytes(0 if abs(x0 + i // 4 - skip[0]) < 20 else 1 for i in range(n)), "big")
    left = top = right = bottom = None
    for y in range(y0, y0 + h):
        m = changes(shot, empty, y * empty.stride + 4 * x0, n)
        if keep is not None and abs(y - skip[1]) < 20:
            m &= keep
        if not m:
            continue
        first = x0 + (n - (m.bit_length() + 7) // 8) // 4
        last = x0 + (n - 1 - ((m & -m).bit_length() - 1) // 8) // 4
        left = first if left is None else min(left, first)
        right = last if right is None else max(right, last)
        top = y if top is None else top
        bottom = y
    if left is None:
        return None
    return left, top, right + 1 - left, bottom + 1 - top


def steady(screen):
    """The screen once it has stopped changing (two shots a fifth of a second apart are the same)."""
    last = [None]

    def same():
        shot = Screen(screen.path).shot()
        if last[0] is not None and box(shot, last[0]) is None:
            return shot
        last[0] = shot
        time.sleep(0.2)
        return None

    return wait_for(same, 15)


def xdotool(display, *args):
    subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), check=True, timeout=10)


def start_mutter(root, env, display, name, *options):
    """mutter nested on the Xvfb `display`, serving Wayland as `name`; with its log in `root`."""
    log = open(os.path.join(root, name + ".log"), "w")
    # mutter keeps its settings in memory, so that its defaults (Super+H minimises) hold.
    mutter_env = dict(env, DISPLAY=display, GSETTINGS_BACKEND="memory")
    mutter_env.pop("QT_QPA_PLATFORM")
    mutter_env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")
    compositor = subprocess.Popen(["mutter", "--wayland", "--nested", *options, "--wayland-display", name],
                                  env=mutter_env, stdout=log, stderr=subprocess.STDOUT)
    if not wait_for(lambda: compositor.poll() is not None or os.path.exists(os.path.join(root, name))) \
            or compositor.poll() is not None:
        fail("mutter did not come up:\n" + open(log.name).read()[-2000:])
    return compositor, log.name


def through_xwayland(pyatspi, app, launcher, env, display, screen, root, procs):
    """The calendar as GNOME users get it by default: through mutter's XWayland. "Altijd in beeld"
    can be ticked there, and keeps the calendar over another window made active."""
    compositor, log = start_mutter(root, env, display, "wd-mutter-x")
    procs.append(compositor)
    found = wait_for(lambda: re.search(r"Using public X11 display (:\d+)", open(log).read()))
    auth = wait_for(lambda: glob.glob(os.path.join(root, ".mutter-Xwaylandauth.*")))
    if not found or not auth:
        fail("mutter started no XWayland:\n" + open(log).read()[-2000:])
    env = dict(env, WAYLAND_DISPLAY="wd-mutter-x", DISPLAY=found.group(1), XAUTHORITY=auth[0])
    env.pop("QT_QPA_PLATFORM")

    def x(*args):
        out = subprocess.run(args, env=env, capture_output=True, text=True, timeout=10)
        return out.stdout.strip() if out.returncode == 0 else ""

    calendar = subprocess.Popen([app], env=env)
    procs.append(calendar)
    window = wait_for(lambda: x("xdotool", "search", "--onlyvisible", "--name", "^Wendeldag"), 30)
    if not window:
        fail("no X window of the calendar on mutter's XWayland: it did not choose XWayland")
    window = window.split()[0]
    if not on_top_items(pyatspi, calendar.pid):
        fail("'Altijd in beeld' is disabled through XWayland on mutter, whose window manager keeps windows on top")
    item = next(it for it in pyatspi.findAllDescendants(calendar_app(pyatspi, calendar.pid),
                                                         lambda n: n is not None and n.name == "Altijd in beeld")
                if it.getState().contains(pyatspi.STATE_SENSITIVE))
    item.queryAction().doAction(0)
    if not wait_for(lambda: "_NET_WM_STATE_ABOVE" in x("xprop", "-id", window, "_NET_WM_STATE"), 10):
        fail("'Altijd in beeld' did not ask mutter to keep the calendar on top")

    # Another X window over the calendar's right half, made active with a click on its own part.
    starter = subprocess.Popen([launcher], env=dict(env, QT_QPA_PLATFORM="xcb"), stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True)
    procs.append(starter)
    other = wait_for(lambda: x("xdotool", "search", "--onlyvisible", "--name", "^Starter"), 30)
    if not other:
        fail("the other X window did not appear")
    other = other.split()[0]
    def geometry(w):
        return tuple(int(v) for v in re.findall(r"\d+", x("xdotool", "getwindowgeometry", "--shell", w))[1:5])

    cx, cy, cw, ch = geometry(window)
    x("xdotool", "windowsize", other, str(cw), "200", "windowmove", other, str(cx + cw // 2), str(cy + ch // 2 - 100))
    # Where mutter put it (its frame counts in the place asked for): over the calendar's right half.
    placed = wait_for(lambda: (lambda g: g if g[0] > cx + cw // 3 and g[2:] == (cw, 200) else None)(geometry(other)), 10)
    if not placed:
        fail(f"mutter did not move the other window over the calendar: {geometry(other)}")
    left, top, _, _ = placed
    if not (cx + 100 < left < cx + cw - 100 and cy < top < cy + ch - 200):
        fail(f"the other window at {placed} does not overlap the calendar at {(cx, cy, cw, ch)}")
    xdotool(display, "mousemove", str(left + cw - 20), str(top + 100), "click", "1")
    xdotool(display, "mousemove", *map(str, PARK))
    if not wait_for(lambda: x("xdotool", "getactivewindow") == other, 10):
        fail("the other window did not become active")
    shot = steady(screen)
    plain = shot.at(left + cw - 20, top + 100)
    # Where the two overlap the calendar's sheet shows, not the other window's plain face.
    overlap = [(px, py) for py in range(top + 10, top + 190, 4) for px in range(left + 4, cx + cw - 4, 4)]
    covered = sum(shot.at(px, py) == plain for px, py in overlap)
    if covered > len(overlap) // 2:
        fail(f"the active window covers the calendar ({covered} of {len(overlap)} points), which is to stay on top")
    print(f"mutter through XWayland: the calendar stays over the active window (its face shows at {covered} of"
          f" {len(overlap)} points where they overlap)")
    starter.stdin.close()
    starter.wait(10)
    calendar.terminate()
    calendar.wait(10)


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[3:] not in ([], ["xwayland"]):
        fail("usage: mutter_check.py WENDELDAG LAUNCHER [xwayland]")
    app, launcher = sys.argv[1], sys.argv[2]
    enter_private_session("WD_MUTTER_SESSION", ("mutter", "Xvfb", "xdotool", "dbus-run-session"),
                          "mutter, xvfb, xdotool, dbus", wayland=True)

    import pyatspi

    root = tempfile.mkdtemp(prefix="wd-mutter-")
    os.chmod(root, 0o700)
    procs = []
    try:
        # The X server picks a free display number itself and writes it to the pipe.
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                 "-fbdir", root], pass_fds=(w,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            fail("Xvfb did not start")
        display = ":" + number
        screen = Screen(os.path.join(root, "Xvfb_screen0"))

        env = dict(os.environ, XDG_RUNTIME_DIR=root, HOME=root, XDG_CONFIG_HOME=root + "/config",
                   XDG_DATA_HOME=root + "/data", XDG_STATE_HOME=root + "/state", XDG_SESSION_TYPE="wayland",
                   WAYLAND_DISPLAY="wd-mutter", QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("DISPLAY", None)
        env.pop("XDG_ACTIVATION_TOKEN", None)
        if sys.argv[3:] == ["xwayland"]:
            xdotool(display, "mousemove", *map(str, PARK))
            through_xwayland(pyatspi, app, launcher, env, display, screen, root, procs)
            print("OK")
            return
        compositor, _ = start_mutter(root, env, display, "wd-mutter", "--no-x11")
        procs.append(compositor)
        xdotool(display, "mousemove", *map(str, PARK))
        empty = steady(screen)
        if empty is None or empty.at(400, 300) == b"\0\0\0":
            fail("mutter drew no desktop on the X server")

        calendar = subprocess.Popen([app], env=env)
        procs.append(calendar)
        window = wait_for(lambda: calendar_app(pyatspi, calendar.pid) and main_window(
            pyatspi, calendar_app(pyatspi, calendar.pid)))
        if not window:
            fail("the calendar did not appear in the accessibility tree")
        if not wait_for(lambda: active(pyatspi, window), 10):
            fail("the calendar did not become the active window when it opened")
        frame = box(steady(screen), empty, PARK)
        if not frame:
            fail("the calendar's window did not show on mutter's screen")

        # The calendar's lower right half, which the launcher's small window leaves alone.
        lower = (frame[0] + frame[2] // 2, frame[1] + frame[3] // 2, frame[2] // 2, frame[3] // 2)

        def shown():
            return box(screen.shot(), empty, PARK, lower) is not None

        # Minimised with mutter's own key for it.
        xdotool(display, "key", "super+h")
        if not wait_for(lambda: not shown(), 10):
            fail("mutter did not minimise the calendar")

        starter = subprocess.Popen([launcher], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        procs.append(starter)
        if not starter.stdout.readline().startswith("token "):
            fail("the launcher got no activation token from mutter")
        # A key typed into the launcher, as the user starts the calendar from it.
        xdotool(display, "key", "space")
        line = starter.stdout.readline().strip()
        if not line.startswith("token "):
            fail("after a key the launcher got no activation token from mutter: " + repr(line))
        second = subprocess.run([app], env=dict(env, XDG_ACTIVATION_TOKEN=line[6:]), timeout=30)
        if second.returncode != 0 or calendar.poll() is not None:
            fail(f"second start: status {second.returncode}, first {'ended' if calendar.poll() is not None else 'runs'}")
        if not wait_for(lambda: active(pyatspi, window) and shown(), 10):
            fail("the second start with the launcher's token did not bring the minimised calendar to the front")
        print("mutter: a second start with a launcher's token brought the minimised calendar to the front")
        starter.stdin.close()
        starter.wait(10)

        # Next month: today's frame blinks only on the current month's sheet.
        xdotool(display, "key", "Right")
        # The sheet's top-left corner: its white begins below the menu bar and right of the frame.
        before = steady(screen)
        frame = box(before, empty, PARK)
        white = b"\xff\xff\xff"
        middle = frame[0] + frame[2] // 2
        sheet_top = next((y for y in range(frame[1], frame[1] + frame[3]) if before.at(middle, y) == white), None)
        if sheet_top is None:
            fail(f"no white sheet in the calendar's window {frame}")
        row = sheet_top + 100
        sheet_left = next(x for x in range(frame[0], middle) if before.at(x, row) == white)
        xdotool(display, "key", "ctrl+b")

        if not wait_for(lambda: box(screen.shot(), before, PARK), 10):
            fail("nothing appeared after Ctrl+B")
        # All that changed is the 60 x 60 panel, on the sheet's corner.
        place = box(steady(screen), before, PARK)
        if not (abs(place[0] - sheet_left) <= 4 and abs(place[1] - sheet_top) <= 4 and 50 <= place[2] <= 70
                and 50 <= place[3] <= 70):
            fail(f"after Ctrl+B the screen changed at {place} (left, top, width, height); the sheet's top-left"
                 f" corner is at {sheet_left},{sheet_top}")
        print(f"mutter: the sheet's corner at {sheet_left},{sheet_top}, the navigator at {place}")
        xdotool(display, "key", "ctrl+b")
        wait_for(lambda: box(screen.shot(), empty, PARK) == frame, 5)

        # The right edge dragged 120 pixels wider with the mouse: when it is over the height has
        # grown by three quarters of that, as the sheet keeps its proportion (width : height = 4 : 3).
        edge = (frame[0] + frame[2] - 2, frame[1] + frame[3] // 2)
        xdotool(display, "mousemove", *map(str, edge))
        xdotool(display, "mousedown", "1")
        for step in range(1, 7):
            xdotool(display, "mousemove", str(edge[0] + 20 * step), str(edge[1]))
            time.sleep(0.05)
        xdotool(display, "mouseup", "1")
        xdotool(display, "mousemove", *map(str, PARK))
        wanted = (frame[2] + 120, frame[3] + 90)
        seen = wait_for(lambda: (lambda b: b if b and abs(b[2] - wanted[0]) <= 4 and abs(b[3] - wanted[1]) <= 4
                                 else None)(box(screen.shot(), empty, PARK)), 10)
        if not seen:
            fail(f"after its right edge was dragged 120 wider the calendar is {box(screen.shot(), empty, PARK)[2:]}"
                 f" (it was {frame[2:]}), not about {wanted}")
        print(f"mutter: {frame[2]} x {frame[3]} dragged 120 wider by its edge, the calendar took {seen[2]} x {seen[3]}")
    finally:
        stop(reversed(procs))
        shutil.rmtree(root, ignore_errors=True)
    print("OK")


if __name__ == "__main__":
    main()
