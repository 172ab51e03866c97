#!/usr/bin/python3
"""A resize by the mouse on native Wayland, as a user does it: weston with its X11 back end
inside an Xvfb started here (weston takes its seat from that X server), the calendar on weston
natively (QT_QPA_PLATFORM=wayland), and real X pointer events (xdotool, through XTEST) that
press on the right edge, the bottom edge, the bottom-right corner, the left edge and the top edge
of the calendar's frame, drag, rest while the button is held and let go.

At each step while the button is held, and after each release, the calendar's frame as weston
shows it (read from the Xvfb's own pixels, through xwd) must be in the proportion it opened with:
the height that belongs to the width for the side edges and the corner, the width that belongs to
the height for the bottom and the top edge.

Usage: drag_check.py WENDELDAG [SHOTS_FOLDER]
Exit status 77 (skipped) when a program it needs is missing, with the reason.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from desktop_session import fail, qt_wayland_installed, skip, stop, wait_for

WIDTH, HEIGHT = 1200, 900  # weston's output, at the Xvfb's top-left
X11_BACKEND = "/usr/lib/x86_64-linux-gnu/libweston-10/x11-backend.so"
WESTON_INI = """[core]
idle-time=0
[shell]
background-color=0xff000000
panel-position=none
locking=false
"""


def screenshot(display):
    """The Xvfb's screen: (width, height, bytes per line, 32-bit pixels)."""
    data = subprocess.run(["xwd", "-root", "-silent", "-display", display], capture_output=True,
                          check=True).stdout
    header = struct.unpack(">25I", data[:100])
    header_size, width, height, bits, line, colours = header[0], header[4], header[5], header[11], header[12], header[19]
    if bits != 32:
        fail(f"xwd gave {bits} bits a pixel")
    return width, height, line, data[header_size + 12 * colours:]


def frame_box(shot):
    """Left, top, width, height of the calendar's frame: the rows and columns of weston's output
    with at least 64 pixels that are not the black desktop (weston's pointer is smaller)."""
    width, height, line, pixels = shot
    w, h = min(width, WIDTH), min(height, HEIGHT)
    nonzero = bytes([0] + [1] * 255)
    first = int.from_bytes(b"\1\0\0\0" * w, "little")
    rows, cols = [], 0
    for y in range(h):
        # One bit a pixel, at its first byte: set when any of its colour bytes is.
        v = int.from_bytes(pixels[y * line:y * line + 4 * w].translate(nonzero), "little")
        lit = (v | v >> 8 | v >> 16) & first
        rows.append(bin(lit).count("1"))
        cols += lit  # 32 bits a pixel: the count of a column never reaches the next
    lit_rows = [y for y, n in enumerate(rows) if n >= 64]
    lit_cols = [x for x in range(w) if (cols >> 32 * x) & 0xFFFFFFFF >= 64]
    if not lit_rows or not lit_cols:
        return None
    return lit_cols[0], lit_rows[0], lit_cols[-1] + 1 - lit_cols[0], lit_rows[-1] + 1 - lit_rows[0]


class Desktop:
    def __init__(self, root):
        self.root, self.procs = root, []
        self.display = self.start_xvfb()
        ini = os.path.join(root, "weston.ini")
        with open(ini, "w") as f:
            f.write(WESTON_INI)
        self.log = os.path.join(root, "weston.log")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=root, HOME=root, XDG_CONFIG_HOME=root + "/config",
                        XDG_DATA_HOME=root + "/data", XDG_STATE_HOME=root + "/state", XDG_SESSION_TYPE="wayland",
                        WAYLAND_DISPLAY="wd-drag", QT_QPA_PLATFORM="wayland")
        for name in ("DISPLAY", "XDG_ACTIVATION_TOKEN", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--socket=wd-drag", f"--width={WIDTH}", f"--height={HEIGHT}",
             "--config=" + ini, "--use-pixman"],
            env=dict(self.env, DISPLAY=self.display), stdout=open(self.log, "w"), stderr=subprocess.STDOUT)
        self.procs.append(self.weston)
        if not wait_for(lambda: self.weston.poll() is not None or os.path.exists(os.path.join(root, "wd-drag")), 20) \
                or self.weston.poll() is not None:
            fail("weston did not come up on the Xvfb:\n" + open(self.log).read()[-2000:])

    def start_xvfb(self):
        # The displays :160 to :179 are this test's; one another program holds is passed by.
        for n in range(160, 180):
            if os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            up = wait_for(lambda: xvfb.poll() is not None or subprocess.run(
                ["xdotool", "getmouselocation"], env=dict(os.environ, DISPLAY=f":{n}"),
                capture_output=True).returncode == 0, 10)
            if up and xvfb.poll() is None:
                self.procs.append(xvfb)
                return f":{n}"
            stop([xvfb])
        skip("no free X display from :160 to :179 for Xvfb")

    def pointer(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=self.display), check=True)

    def box(self):
        return frame_box(screenshot(self.display))

    def save(self, folder, name):
        if folder:
            with open(os.path.join(folder, name), "wb") as f:
                xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.display], capture_output=True)
                pnm = subprocess.run(["xwdtopnm"], input=xwd.stdout, capture_output=True)
                f.write(subprocess.run(["pnmtopng"], input=pnm.stdout, capture_output=True).stdout)

    def stop(self):
        stop(reversed(self.procs))


def main():
    if len(sys.argv) not in (2, 3):
        fail("usage: drag_check.py WENDELDAG [SHOTS_FOLDER]")
    app = sys.argv[1]
    shots = sys.argv[2] if len(sys.argv) == 3 else ""
    missing = [p for p in ("weston", "Xvfb", "xdotool", "xwd") if not shutil.which(p)]
    if missing:
        skip(", ".join(missing) + " not installed (weston, xvfb, xdotool, x11-apps)")
    if not os.path.exists(X11_BACKEND):
        skip("weston has no X11 back end here")
    if not qt_wayland_installed():
        skip("qt6-wayland is not installed")
    if shots and not shutil.which("pnmtopng"):
        shots = ""

    root = tempfile.mkdtemp(prefix="wd-drag-")
    os.chmod(root, 0o700)
    desk = Desktop(root)
    try:
        calendar = subprocess.Popen([app], env=desk.env)
        desk.procs.append(calendar)
        start = wait_for(lambda: calendar.poll() is not None or desk.box(), 30)
        if calendar.poll() is not None:
            fail(f"the calendar on native Wayland ended with status {calendar.returncode}")
        if not start:
            fail("the calendar's frame never appeared on weston")
        # However weston and Qt frame it, the window opens with its height three quarters of its
        # width plus what lies outside the sheet (the caption, the menu bar, the frame's edges):
        # that is `a`. When the width leads, the height is again 3/4 of the width plus a; when the
        # height leads, the width is 4/3 of the height less a (a is not scaled).
        a = start[3] - start[2] * 3 / 4
        print(f"opened at {start}")

        def in_proportion(b, height_leads):
            if not b:
                return False
            if height_leads:
                return abs(b[2] - (b[3] * 4 / 3 - a)) <= 3
            return abs(b[3] - (b[2] * 3 / 4 + a)) <= 3

        def wanted(b, height_leads):
            return (round(b[3] * 4 / 3 - a), b[3]) if height_leads else (b[2], round(b[2] * 3 / 4 + a))

        # (what is dragged, where on the frame it is held, how far the pointer goes)
        drags = [("the right edge", lambda b: (b[0] + b[2] - 2, b[1] + b[3] // 2), (120, 0)),
                 ("the bottom edge", lambda b: (b[0] + b[2] // 2, b[1] + b[3] - 2), (0, 90)),
                 ("the bottom-right corner", lambda b: (b[0] + b[2] - 2, b[1] + b[3] - 2), (-150, -60)),
                 ("the left edge", lambda b: (b[0] + 1, b[1] + b[3] // 2), (-100, 0)),
                 ("the top edge", lambda b: (b[0] + b[2] // 2, b[1] + 1), (0, -60))]
        before = start
        for what, grip, (dx, dy) in drags:
            x, y = grip(before)
            # weston follows the X pointer only after it entered weston's window.
            desk.pointer("mousemove", WIDTH + 60, HEIGHT + 60)
            desk.pointer("mousemove", x - 40, y - 40)
            desk.pointer("mousemove", x, y)
            desk.pointer("mousedown", 1)
            # Pressed, not moved yet: weston gives its last size again as the drag starts, and the
            # calendar stays as it was.
            pressed = [desk.box() for _ in range(10)]
            if any(b != before for b in pressed):
                desk.pointer("mouseup", 1)
                fail(f"pressed at {what} the calendar went from {before[2:]} to "
                     f"{next(b for b in pressed if b != before)[2:]} before the pointer moved")
            # Held, the frame follows the pointer on the dragged side and keeps the proportion at
            # each step: the calendar answers each size weston offers at once.
            moved = lambda b: b and (b[2] != before[2] if dx else b[3] != before[3])
            steps = []
            for step in range(1, 11):
                desk.pointer("mousemove", x + dx * step // 10, y + dy * step // 10)
                steps.append(desk.box())
            held = wait_for(lambda: (lambda b: b if moved(b) else None)(desk.box()), 10)
            if not held:
                desk.pointer("mouseup", 1)
                fail(f"held at {what} and dragged, the calendar stayed {before[2:]}")
            steps.append(held)
            desk.save(shots, f"drag-weston-{what.split()[-2]}-held.png")
            wrong = [b for b in steps if moved(b) and not in_proportion(b, not dx)]
            if wrong:
                desk.pointer("mouseup", 1)
                fail(f"while {what} was held the calendar was {wrong[0][2:]}, not about {wanted(wrong[0], not dx)} "
                     f"(out of proportion at {len(wrong)} of {len(steps)} steps)")
            desk.pointer("mouseup", 1)
            desk.pointer("mousemove", WIDTH + 60, HEIGHT + 60)  # off weston's output
            # weston gives its last size once more as the button comes up, and the calendar answers
            # that too: the frame may leave the proportion for a moment, and must end in it, seen
            # on 20 screenshots in a row.
            after, steady = None, 0
            for _ in range(400):
                b = desk.box() or (0, 0, 0, 0)
                steady = steady + 1 if in_proportion(b, not dx) and moved(b) and b == after else 0
                after = b
                if steady == 20:
                    break
                time.sleep(0.05)
            else:
                fail(f"after {what} was let go the calendar is {after[2:]}, not about {wanted(after, not dx)}: "
                     f"out of the proportion it opened with at {start[2:]}")
            desk.save(shots, f"drag-weston-{what.split()[-2]}-released.png")
            print(f"{what}: {before[2:]} -> {after[2:]}")
            before = after
    finally:
        desk.stop()
        shutil.rmtree(root, ignore_errors=True)
    print("OK")


if __name__ == "__main__":
    main()
