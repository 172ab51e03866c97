"""What the desktop checks share: their exit statuses, waiting to a count, and the private D-Bus
session with the accessibility bus (AT-SPI) through which they read the calendar."""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


def fail(why):
    print("FAILED: " + why)
    sys.exit(1)


def wait_for(what, seconds=30):
    """Loops to a count (not to a speed) until what() gives something true."""
    for _ in range(int(seconds * 20)):
        value = what()
        if value:
            return value
        time.sleep(0.05)
    return None


def stop(procs):
    """Ends every process of `procs` still running (None stands for one never started): asked
    first, killed after five seconds."""
    for p in procs:
        if p is not None and p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def qt_wayland_installed():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "qt6-wayland"], capture_output=True, text=True)
    return "ok installed" in out.stdout


def enter_private_session(marker, programs, packages, wayland=False):
    """Runs this script again inside a private D-Bus session; there (`marker` set in the
    environment) it returns at once. Skips first when one of `programs` (Debian: `packages`), the
    accessibility bus, Qt's Wayland plugin where `wayland` asks for it, or pyatspi is missing."""
    if os.environ.get(marker) == "1":
        if os.environ.get("WD_SESSION_RUNTIME"):
            atexit.register(shutil.rmtree, os.environ["WD_SESSION_RUNTIME"], True)
        return
    missing = [p for p in programs if not shutil.which(p)]
    if missing:
        skip(", ".join(missing) + f" not installed ({packages})")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip("at-spi2-core is not installed")
    if wayland and not qt_wayland_installed():
        skip("qt6-wayland is not installed")
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        skip("python3-pyatspi is not installed")
    # The session gets a runtime folder of its own: the accessibility bus puts its socket there,
    # and without one in ~/.cache/at-spi/bus, the same for every session of the user, where the
    # bus of another test running at the same time takes it over and the calendar is missing from
    # this session's accessibility tree.
    runtime = tempfile.mkdtemp(prefix="wd-session-")
    os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv],
               dict(os.environ, **{marker: "1", "XDG_RUNTIME_DIR": runtime, "WD_SESSION_RUNTIME": runtime}))
