#!/usr/bin/python3
"""An independent CalDAV client (python3-caldav) for the sync tests.

  caldav_read.py dump URL USER PASSWORD_FILE [--ca FILE]   every event of the calendar as JSON
  caldav_read.py add URL USER PASSWORD_FILE UID SUMMARY YYYYMMDD [--ca FILE]   a foreign event
  caldav_read.py ics FILE                                 the events of an iCalendar file as JSON

Each event is {uid, start, end, summary, description, marker, href, etag}: times as the
parser reads them (with their zone), the marker the value of X-WENDELDAG-SYNC or null.
Cancelled events are left out.
"""
import json
import sys

import caldav
import icalendar


def when(prop):
    if prop is None:
        return None
    tzid = prop.params.get("TZID")
    return "%s %s" % (prop.dt.isoformat(), tzid or "")


def events_of(text):
    out = []
    for comp in icalendar.Calendar.from_ical(text).walk("VEVENT"):
        # An export carries a removed shift as a cancelled event; on a server it is simply gone.
        if str(comp.get("STATUS", "")).upper() == "CANCELLED":
            continue
        end = comp.get("DTEND")
        out.append({
            "uid": str(comp.get("UID")),
            "start": when(comp.get("DTSTART")),
            "end": when(end) if end is not None else ("+" + str(comp.get("DURATION").dt) if comp.get("DURATION") else None),
            "summary": str(comp.get("SUMMARY", "")),
            "description": str(comp.get("DESCRIPTION", "")),
            "marker": str(comp["X-WENDELDAG-SYNC"]) if "X-WENDELDAG-SYNC" in comp else None,
            "alarms": len(comp.walk("VALARM")),
        })
    return out


def calendar(url, user, password_file, ca):
    with open(password_file, encoding="utf-8") as f:
        password = f.readline().rstrip("\r\n")
    client = caldav.DAVClient(url=url, username=user, password=password, ssl_verify_cert=ca or True)
    return client.calendar(url=url)


def main(argv):
    ca = None
    if "--ca" in argv:
        i = argv.index("--ca")
        ca = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    if argv[1] == "ics":
        with open(argv[2], "rb") as f:
            print(json.dumps(events_of(f.read())))
        return 0
    cal = calendar(argv[2], argv[3], argv[4], ca)
    if argv[1] == "dump":
        out = []
        for ev in cal.events():
            for e in events_of(ev.data):
                e["href"] = str(ev.url)
                out.append(e)
        print(json.dumps(out))
        return 0
    if argv[1] == "add":
        uid, summary, day = argv[5], argv[6], argv[7]
        cal.save_event("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//foreign//EN\r\nBEGIN:VEVENT\r\n"
                       "UID:%s\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:%sT120000Z\r\nDTEND:%sT130000Z\r\n"
                       "SUMMARY:%s\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n" % (uid, day, day, summary))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
