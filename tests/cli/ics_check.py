#!/usr/bin/python3
"""Checks an iCalendar file from `wendeldag-cli ics` with a real parser (python3-icalendar).

  ics_check.py roster FILE.ics DAYS.csv TEAM [TIMES] [--zone ZONE]
      The events must be exactly the team's shifts in the CSV of `wendeldag-cli days`,
      with the given shift times (default O=06:00-14:00,M=14:00-22:00,N=22:00-06:00) as
      wall-clock times in ZONE (default Europe/Amsterdam; "floating" for times without a
      zone). Starts and lengths are compared as real time, the zone read from the system's
      tz database by Python's zoneinfo; the lines after the verdict's first give each night
      shift that does not last 8 hours.
  ics_check.py echo FILE.ics
      Prints the summary and description of every event as JSON, as the parser reads them.
  ics_check.py dump FILE.ics
      Prints one JSON line per event: UID, summary, description, start (UTC ISO for a
      date-time, "DATE yyyy-mm-dd" for a whole day), length in seconds, TRANSP and STATUS.
  ics_check.py merge FILE.ics...
      Imports the files in turn into one calendar keyed by UID, as a calendar program does: an
      event replaces the one with its UID, a cancelled one (STATUS:CANCELLED) takes it away.
      Fails on a UID twice in one file; prints the calendar's events as dump does.

Both modes first check the raw form: CRLF line ends, at most 75 octets per line, every
physical line valid UTF-8 on its own. The last line of output is the verdict: "OK ..." or
"FAIL ...", and the exit status is 0 only for OK.
"""
import csv
import datetime as dt
import json
import re
import sys
import zoneinfo

import icalendar

SHIFTS = [("O", "Ochtenddienst (O)"), ("M", "Middagdienst (M)"), ("N", "Nachtdienst (N)")]
DEFAULT_TIMES = "O=06:00-14:00,M=14:00-22:00,N=22:00-06:00"


def fail(msg):
    print("FAIL " + msg)
    sys.exit(1)


def check_raw(data):
    if not data.endswith(b"\r\n"):
        fail("file does not end in CRLF")
    lines = data[:-2].split(b"\r\n")
    for n, line in enumerate(lines, 1):
        if b"\n" in line or b"\r" in line:
            fail("line %d has a bare CR or LF" % n)
        if len(line) > 75:
            fail("line %d has %d octets" % (n, len(line)))
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            fail("line %d is not UTF-8 on its own (folded inside a character?)" % n)
    if lines[0] != b"BEGIN:VCALENDAR" or lines[-1] != b"END:VCALENDAR":
        fail("not a single VCALENDAR")


def parse_times(text):
    times = {}
    for item in text.split(","):
        letter, span = item.split("=")
        a, b = span.split("-")
        start = dt.timedelta(hours=int(a[:2]), minutes=int(a[3:]))
        end = dt.timedelta(hours=int(b[:2]), minutes=int(b[3:]))
        if end <= start:
            end += dt.timedelta(days=1)
        times[letter] = (start, end - start)
    return times


def event_length(ev, floating):
    start = ev.decoded("DTSTART")
    if "DTEND" in ev:
        end = ev.decoded("DTEND")
        if type(end) is not dt.datetime or (end.tzinfo is None) != floating:
            fail("DTEND of %s is not a date-time of the expected kind" % ev["UID"])
        if ev["DTEND"].params.get("TZID") != ev["DTSTART"].params.get("TZID"):
            fail("DTEND of %s is in another zone than DTSTART" % ev["UID"])
        if not floating:  # real time, whatever tzinfo objects the parser attached
            return end.astimezone(dt.timezone.utc) - start.astimezone(dt.timezone.utc)
        return end - start
    if "DURATION" in ev:
        return ev.decoded("DURATION")
    fail("event %s has neither DTEND nor DURATION" % ev["UID"])


def main():
    mode = sys.argv[1]
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    check_raw(data)
    cal = icalendar.Calendar.from_ical(data)
    if str(cal.get("VERSION")) != "2.0" or not str(cal.get("PRODID", "")):
        fail("VERSION 2.0 or PRODID missing")
    events = list(cal.walk("VEVENT"))

    if mode == "echo":
        print(json.dumps([[str(e.get("SUMMARY")), str(e.get("DESCRIPTION", ""))] for e in events]))
        print("OK %d events" % len(events))
        return

    if mode == "dump":
        for e in events:
            start = e.decoded("DTSTART")
            if type(start) is dt.date:
                end = e.decoded("DTEND") if "DTEND" in e else start + dt.timedelta(days=1)
                shown, length = "DATE " + start.isoformat(), (end - start).total_seconds()
            else:
                floating = start.tzinfo is None
                shown = start.isoformat() if floating else start.astimezone(dt.timezone.utc).isoformat()
                length = event_length(e, floating).total_seconds()
            print(json.dumps([str(e["UID"]), str(e.get("SUMMARY")), str(e.get("DESCRIPTION", "")), shown,
                              int(length), str(e.get("TRANSP", "")), str(e.get("STATUS", ""))]))
        print("OK %d events" % len(events))
        return

    if mode == "merge":
        calendar = {}
        for path in sys.argv[2:]:
            with open(path, "rb") as f:
                data = f.read()
            check_raw(data)
            uids = set()
            for e in icalendar.Calendar.from_ical(data).walk("VEVENT"):
                uid = str(e["UID"])
                if uid in uids:
                    fail("%s: UID %s twice" % (path, uid))
                uids.add(uid)
                if str(e.get("STATUS", "")).upper() == "CANCELLED":
                    calendar.pop(uid, None)
                else:
                    calendar[uid] = e
        for uid in sorted(calendar):
            e = calendar[uid]
            start = e.decoded("DTSTART")
            shown = ("DATE " + start.isoformat()) if type(start) is dt.date else \
                start.astimezone(dt.timezone.utc).isoformat()
            print(json.dumps([uid, str(e.get("SUMMARY")), str(e.get("DESCRIPTION", "")), shown]))
        print("OK %d events" % len(calendar))
        return

    args = sys.argv[3:]
    zone_name = "Europe/Amsterdam"
    if "--zone" in args:
        i = args.index("--zone")
        zone_name = args[i + 1]
        del args[i:i + 2]
    floating = zone_name == "floating"
    zone = None if floating else zoneinfo.ZoneInfo(zone_name)
    days_csv, team = args[0], args[1]
    times = parse_times(DEFAULT_TIMES)
    if len(args) > 2:
        times.update(parse_times(args[2]))

    def real(local):
        """A wall-clock time as a UTC instant (first occurrence), or as it is when floating."""
        if floating:
            return local
        return local.replace(tzinfo=zone).astimezone(dt.timezone.utc)

    def real_length(local_start, length):
        if floating:
            return length
        try:
            end_offset = (local_start + length).replace(tzinfo=zone).utcoffset()
        except OverflowError:
            # Python has no year 10000; 1 January has the offset of the day before.
            end_offset = (local_start + (length - dt.timedelta(days=1))).replace(tzinfo=zone).utcoffset()
        return length - end_offset + local_start.replace(tzinfo=zone).utcoffset()

    expected = {}
    with open(days_csv, newline="") as f:
        for row in csv.DictReader(f):
            day = dt.datetime.strptime(row["date"], "%Y-%m-%d")
            for (letter, summary), worker in zip(SHIFTS, (row["morning"], row["afternoon"], row["night"])):
                if worker == team:
                    uid = "%04d%02d%02d-%s-%s@wendeldag" % (day.year, day.month, day.day, letter, team)
                    start, length = times[letter]
                    expected[uid] = (summary, real(day + start), real_length(day + start, length))

    actual = {}
    for ev in events:
        uid = str(ev["UID"])
        if uid in actual:
            fail("UID %s twice" % uid)
        start = ev.decoded("DTSTART")
        if type(start) is not dt.datetime or (start.tzinfo is None) != floating:
            fail("DTSTART of %s is not a %s date-time" % (uid, "floating" if floating else "zoned"))
        if not floating and ev["DTSTART"].params.get("TZID") != zone_name:
            fail("DTSTART of %s has TZID %s" % (uid, ev["DTSTART"].params.get("TZID")))
        stamp = ev.decoded("DTSTAMP")
        if stamp.tzinfo is None or stamp.utcoffset() != dt.timedelta(0):
            fail("DTSTAMP of %s is not UTC" % uid)
        if not re.fullmatch(r"\d{8}-[OMN]-[a-z]+@wendeldag", uid):
            fail("UID %s has another shape" % uid)
        if not floating:
            start = start.astimezone(dt.timezone.utc)
        actual[uid] = (str(ev["SUMMARY"]), start, event_length(ev, floating))
    if not floating:
        tzids = [str(tz["TZID"]) for tz in cal.walk("VTIMEZONE")]
        if tzids != [zone_name]:
            fail("VTIMEZONE %s, expected one for %s" % (tzids, zone_name))
    elif list(cal.walk("VTIMEZONE")):
        fail("a VTIMEZONE in a floating calendar")

    if actual != expected:
        missing = sorted(set(expected) - set(actual))[:5]
        extra = sorted(set(actual) - set(expected))[:5]
        wrong = sorted(u for u in set(actual) & set(expected) if actual[u] != expected[u])[:5]
        detail = ["%s: %s != %s" % (u, actual[u], expected[u]) for u in wrong]
        fail("missing %s extra %s wrong %s" % (missing, extra, detail))
    for uid in sorted(actual):
        if uid[9] == "N" and actual[uid][2] != dt.timedelta(hours=8):
            print("%s %d" % (uid, actual[uid][2].total_seconds()))
    print("OK %d events" % len(actual))


if __name__ == "__main__":
    main()
