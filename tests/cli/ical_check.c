/* Reads an iCalendar file with libical, as calendar programs built on it do.
 *
 *   ical_check FILE.ics
 *
 * Parses the file, runs libical's iTIP restriction check and prints any error libical attached
 * to a component. Then one line per event: UID, start as UTC seconds since 1970, length in
 * seconds, TZID ("-" for floating; the zone must come from the file's own VTIMEZONE), the
 * alarm's trigger in seconds ("-" without one) and STATUS ("-" without one). The last line is "OK <events>" or "FAIL ...";
 * the exit status is 0 only for OK.
 */
#include <libical/ical.h>
#include <stdio.h>
#include <stdlib.h>

static char* ReadAll(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    size_t size = 0, cap = 1 << 16;
    char* buf = malloc(cap + 1);
    size_t n;
    while (buf && (n = fread(buf + size, 1, cap - size, f)) > 0) {
        size += n;
        if (size == cap) {
            char* bigger = realloc(buf, cap * 2 + 1);
            if (!bigger) {
                free(buf);
                buf = NULL;
                break;
            }
            buf = bigger;
            cap *= 2;
        }
    }
    fclose(f);
    if (buf)
        buf[size] = '\0';
    return buf;
}

/* Prints every X-LIC-ERROR in the tree; returns how many. */
static int PrintErrors(icalcomponent* c)
{
    int count = 0;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
        printf("error in %s: %s\n", icalcomponent_kind_to_string(icalcomponent_isa(c)), icalproperty_get_xlicerror(p));
        ++count;
    }
    for (icalcomponent* k = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k;
         k = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        count += PrintErrors(k);
    return count;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        puts("FAIL usage: ical_check FILE.ics");
        return 2;
    }
    char* text = ReadAll(argv[1]);
    if (!text) {
        puts("FAIL cannot read the file");
        return 1;
    }
    icalcomponent* cal = icalparser_parse_string(text);
    free(text);
    if (!cal || icalcomponent_isa(cal) != ICAL_VCALENDAR_COMPONENT) {
        puts("FAIL not one VCALENDAR");
        return 1;
    }
    int errors = PrintErrors(cal);
    const int restrictions = icalrestriction_check(cal);
    errors = PrintErrors(cal); /* the check adds its findings as errors */
    if (!restrictions)
        puts("restriction check failed");

    int events = 0, bad = 0;
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        ++events;
        const struct icaltimetype start = icalcomponent_get_dtstart(ev);
        const struct icaltimetype end = icalcomponent_get_dtend(ev);
        const char* tzid = "-";
        icalproperty* dtstart = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
        icalparameter* param = dtstart ? icalproperty_get_first_parameter(dtstart, ICAL_TZID_PARAMETER) : NULL;
        if (param) {
            tzid = icalparameter_get_tzid(param);
            if (!icalcomponent_get_timezone(cal, tzid)) {
                printf("no VTIMEZONE for %s\n", tzid);
                ++bad;
            }
        }
        if (icaltime_is_null_time(start) || icaltime_is_null_time(end)) {
            printf("event %s has no start or end\n", icalcomponent_get_uid(ev));
            ++bad;
            continue;
        }
        const time_t s = icaltime_as_timet_with_zone(start, start.zone);
        const time_t e = icaltime_as_timet_with_zone(end, end.zone);
        char trigger[32] = "-";
        icalcomponent* alarm = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT);
        if (alarm) {
            icalproperty* t = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
            if (t)
                snprintf(trigger, sizeof trigger, "%d", icaldurationtype_as_int(icalproperty_get_trigger(t).duration));
        }
        const char* status = "-";
        if (icalcomponent_get_first_property(ev, ICAL_STATUS_PROPERTY))
            status = icalproperty_status_to_string(icalcomponent_get_status(ev));
        printf("%s %lld %lld %s %s %s\n", icalcomponent_get_uid(ev), (long long)s, (long long)(e - s), tzid, trigger,
               status ? status : "?");
    }
    icalcomponent_free(cal);
    if (errors || !restrictions || bad) {
        printf("FAIL %d errors, restriction check %s, %d bad events\n", errors, restrictions ? "passed" : "failed",
               bad);
        return 1;
    }
    printf("OK %d\n", events);
    return 0;
}
