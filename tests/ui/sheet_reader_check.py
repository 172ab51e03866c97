#!/usr/bin/python3
"""The month sheet as a screen reader reads it, through AT-SPI in a private D-Bus session.

Starts an X server of its own (Xvfb) and the calendar on it with its accessibility bridge on,
reads the sheet's table (name, rows, columns, every cell's name) and checks each day against
`wendeldag-cli days` and a diary entry written with `wendeldag-cli diary import`; then steps a
month with the Up key and reads the new month the same way.

Usage: sheet_reader_check.py WENDELDAG WENDELDAG_CLI
Exit status 77 (skipped) when a program it needs is missing, with the reason.
"""
import csv
import datetime
import io
import os
import shutil
import subprocess
import sys
import tempfile

from desktop_session import enter_private_session, fail, stop, wait_for

MONTHS = ["januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september", "oktober",
          "november", "december"]
WEEKDAYS = ["zondag", "maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag"]  # Sunday first
NOTE = "Tandarts om half drie"


def dutch_date(d):
    weekday = WEEKDAYS[(d.weekday() + 1) % 7]
    return f"{weekday} {d.day} {MONTHS[d.month - 1]} {d.year}"


def cli_days(cli, first, last):
    out = subprocess.run([cli, "days", first.isoformat(), last.isoformat()], check=True, capture_output=True,
                         text=True).stdout
    rows = list(csv.reader(io.StringIO(out)))
    header, rows = rows[0], rows[1:]
    if header != ["date", "weekday", "week", "label", "morning", "afternoon", "night"]:
        fail(f"unexpected days header {header}")
    return {datetime.date.fromisoformat(r[0]): r for r in rows}


def find_table(pyatspi):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != "wendeldag":
            continue
        found = pyatspi.findDescendant(app, lambda n: n is not None and n.getRoleName() == "table")
        if found is not None:
            return found
    return None


def check_month(table, cli, note_date):
    name = table.name
    try:
        month_name, year = name.split(" ")
        month = MONTHS.index(month_name) + 1
        year = int(year)
    except ValueError:
        fail(f"the table is not named by its month and year: {name!r}")
    t = table.queryTable()
    if (t.nRows, t.nColumns, table.childCount) != (7, 6, 42):
        fail(f"{name}: {t.nRows} rows, {t.nColumns} columns, {table.childCount} cells; wanted 7, 6, 42")
    names = [table.getChildAtIndex(i).name for i in range(42)]
    # The first cell's date opens the grid; every cell follows from it: a row is a weekday, a
    # column a week, as on screen.
    first_line = names[0].split("\n")[0]
    first = next((datetime.date(y, m, d) for y in (year - 1, year) for m in range(1, 13) for d in range(1, 32)
                  if _valid(y, m, d) and dutch_date(datetime.date(y, m, d)) == first_line), None)
    if first is None:
        fail(f"{name}: first cell {first_line!r} is not a full Dutch date")
    days = cli_days(cli, first, first + datetime.timedelta(days=41))
    if datetime.date(year, month, 1) not in [first + datetime.timedelta(days=k) for k in range(42)]:
        fail(f"{name}: the grid from {first} does not hold the 1st of its month")
    for i, text in enumerate(names):
        row, column = divmod(i, 6)
        date = first + datetime.timedelta(days=7 * column + row)
        day = days[date]
        lines = text.split("\n")
        wanted = [dutch_date(date), f"O: {day[4]}, M: {day[5]}, N: {day[6]}"] + ([day[3]] if day[3] else [])
        if lines[:len(wanted)] != wanted:
            fail(f"{name}, cell {i} (row {row}, column {column}): {lines!r}; wanted {wanted!r}")
        entries = lines[len(wanted):]
        if date == note_date:
            if not any(NOTE in line for line in entries):
                fail(f"{name}, cell {i}: the diary's entry is missing: {lines!r}")
        elif entries:
            fail(f"{name}, cell {i}: entries on a day without any: {lines!r}")
    for row in range(7):
        if t.getRowDescription(row) != WEEKDAYS[row]:
            fail(f"{name}: row {row} is {t.getRowDescription(row)!r}")
    for column in range(6):
        week = days[first + datetime.timedelta(days=7 * column)][2]
        if t.getColumnDescription(column) != f"week {week}":
            fail(f"{name}: column {column} is {t.getColumnDescription(column)!r}, wanted week {week}")
    print(f"{name}: 42 cells as wendeldag-cli days")
    return year, month


def _valid(y, m, d):
    try:
        datetime.date(y, m, d)
        return True
    except ValueError:
        return False


def main():
    if len(sys.argv) != 3:
        fail("usage: sheet_reader_check.py WENDELDAG WENDELDAG_CLI")
    app, cli = sys.argv[1:]
    enter_private_session("WD_READER_SESSION", ("Xvfb", "dbus-run-session", "xdotool"), "xvfb, dbus, xdotool")

    import pyatspi

    root = tempfile.mkdtemp(prefix="wd-reader-")
    os.chmod(root, 0o700)
    server = calendar = None
    try:
        display = None
        for n in range(500 + os.getpid() % 200, 1000):
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            server = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                      stderr=subprocess.DEVNULL)
            if wait_for(lambda: server.poll() is not None or os.path.exists(f"/tmp/.X11-unix/X{n}")) and \
                    server.poll() is None:
                display = f":{n}"
                break
        if display is None:
            fail("Xvfb did not start")

        today = datetime.date.today()
        note_date = today.replace(day=15)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   XDG_RUNTIME_DIR=root, HOME=root, XDG_DATA_HOME=root + "/data", XDG_STATE_HOME=root + "/state",
                   XDG_CONFIG_HOME=root + "/config", LANG="C.UTF-8")
        env.pop("WAYLAND_DISPLAY", None)
        entries = os.path.join(root, "entries.csv")
        with open(entries, "w", encoding="utf-8") as f:
            f.write(f"datum,soort,dienst,uren,tekst\n{note_date.isoformat()},Notitie,,,{NOTE}\n")
        subprocess.run([cli, "diary", "import", entries], env=env, check=True, capture_output=True)

        calendar = subprocess.Popen([app], env=env)
        table = wait_for(lambda: find_table(pyatspi) if calendar.poll() is None else "ended")
        if table is None or table == "ended":
            fail("no table in the calendar's accessibility tree" if table is None else "the calendar ended")
        wait_for(lambda: table.name)
        year, month = check_month(table, cli, note_date)
        if (year, month) != (today.year, today.month):
            fail(f"the calendar opened at {month}/{year}, not at today's month")

        # A month forward with the keyboard: the reader gets the new month, cell by cell.
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Wendeldag", "windowfocus",
                        "--sync", "key", "Up"], env=env, check=True, capture_output=True)
        following = (year + month // 12, month % 12 + 1)
        wanted = f"{MONTHS[following[1] - 1]} {following[0]}"
        if not wait_for(lambda: table.name == wanted, 10):
            fail(f"after Up the table is named {table.name!r}, not {wanted!r}")
        check_month(table, cli, note_date)
    finally:
        stop((calendar, server))
        shutil.rmtree(root, ignore_errors=True)
    print("OK")


if __name__ == "__main__":
    main()
