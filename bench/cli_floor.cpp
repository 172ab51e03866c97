// What the whole-range command-line dumps cost at least: a plain C++ program that writes the same
// bytes as `wendeldag-cli days 0001-01-01 9999-12-31` and
// `wendeldag-cli stats --team geel --from 0001-01-01 --to 9999-12-31 --format csv`, with no Qt, one
// pass over the dates keeping year, month, day and weekday as counters, and one output buffer.
// Only the rota's tables come from the rules; every other fact is worked out here again, so the
// benchmark also checks the program's bytes against an independent reckoning.
//
//   cli_floor days        the day list
//   cli_floor stats ZONE  team geel's figures, ZONE a TZif file (/usr/share/zoneinfo/Europe/Amsterdam)
#include "rules/roster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One output buffer; a line is written into it through a plain pointer once Room has made
// space for the longest line.
class Out {
public:
    ~Out() { Flush(); }
    void Room()
    {
        // Keeps at least 256 bytes free. Put(char), Put(s, n), Two and Number don't check the
        // space themselves, so callers must call Room before each line and keep that line within
        // 256 bytes.
        if (at_ + 256 > buf_ + sizeof buf_)
            Flush();
    }
    void Put(char c) { *at_++ = c; }
    void Put(const char* s, std::size_t n)
    {
        std::memcpy(at_, s, n);
        at_ += n;
    }
    void Put(const std::string& s)
    {
        // Room promises only 256 bytes. The stats header is longer than that and fits because it
        // goes into a still empty buffer.
        Room();
        Put(s.data(), s.size());
    }
    // Needs v below 100; a larger value would give a first character that is no digit.
    void Two(unsigned v)
    {
        at_[0] = char('0' + v / 10);
        at_[1] = char('0' + v % 10);
        at_ += 2;
    }
    // Digits come out lowest first, so they are gathered in tmp and copied backwards. width pads
    // with zeros: year 5 with width 4 gives 0005. The do loop makes a plain 0 print one digit.
    void Number(long long v, int width = 1)
    {
        char tmp[24];
        int n = 0;
        unsigned long long a = (unsigned long long)v; // never negative here
        do {
            tmp[n++] = char('0' + a % 10);
            a /= 10;
        } while (a != 0 || n < width);
        while (n > 0)
            *at_++ = tmp[--n];
    }
    void Flush()
    {
        std::fwrite(buf_, 1, std::size_t(at_ - buf_), stdout);
        at_ = buf_;
    }

private:
    char buf_[1 << 16];
    char* at_ = buf_;
};

bool Leap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned MonthDays(int y, unsigned m)
{
    static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 (Howard Hinnant's civil-date algorithm).
long long DaysFromCivil(int y, unsigned m, unsigned d)
{
    // January and February count with the year before, so a leap day falls at the end of the
    // counted year and needs no special case. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097LL + doe - 719468;
}

int Weekday(long long days) // 1 = Sunday
{
    // The + 7 lifts the negative remainder of days before 1970. Day 0 gives (0 + 7 + 4) % 7 + 1 =
    // 5, a Thursday.
    return int(((days % 7) + 7 + 4) % 7) + 1;
}

// Easter Sunday as day of the year (0-based), for 1582..2199; -1 outside.
int EasterDayOfYear(int y)
{
    if (y < 1582 || y > 2199)
        return -1;
    const int m = y <= 1699 ? 22 : y <= 1799 ? 23 : y <= 1899 ? 23 : y <= 2099 ? 24 : 24;
    const int n = y <= 1699 ? 2 : y <= 1799 ? 3 : y <= 1899 ? 4 : y <= 2099 ? 5 : 6;
    // Gauss's method, with m and n fixed per century above. For 2024: a 10, b 0, c 1, d 4, e 5; d
    // + e is 9, so the date is March 22 + 9 = March 31, returned as day 90.
    const int a = y % 19, b = y % 4, c = y % 7;
    const int d = (19 * a + m) % 30;
    const int e = (2 * b + 4 * c + 6 * d + n) % 7;
    unsigned month = 3, day = unsigned(22 + d + e);
    if (d + e > 9) {
        int dd = d + e - 9;
        // The two exceptions of the method, each moving Easter a week earlier: 1954 gives d 28, a
        // 16 and April 25, which becomes 18; 1981 gives April 26, which becomes 19.
        if (d == 28 && a > 10 && dd == 25)
            dd = 18;
        if (dd == 26)
            dd = 19;
        month = 4;
        day = unsigned(dd);
    }
    return int(DaysFromCivil(y, month, day) - DaysFromCivil(y, 1, 1));
}

// One date with its derived counters, stepped a day at a time. jan1Weekday, easter and prevLeap
// hold for the whole year y, so any change of y must be followed by NewYear. doy is 0-based, to
// match EasterDayOfYear.
struct Walk {
    int y, wday, jan1Weekday, easter, doy = 0;
    unsigned m, d;
    long long days;
    bool prevLeap;

    Walk(int year, unsigned month, unsigned day) : y(year), m(month), d(day)
    {
        days = DaysFromCivil(y, m, d);
        wday = Weekday(days);
        NewYear();
        doy = int(days - DaysFromCivil(y, 1, 1));
    }
    void NewYear()
    {
        jan1Weekday = Weekday(DaysFromCivil(y, 1, 1));
        prevLeap = Leap(y - 1);
        easter = EasterDayOfYear(y);
    }
    void Next()
    {
        ++days;
        ++doy;
        wday = wday == 7 ? 1 : wday + 1;
        // The month length is looked up before m and y change, so it belongs to the month being
        // left.
        if (++d > MonthDays(y, m)) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
                doy = 0;
                NewYear();
            }
        }
    }
    int Week() const
    {
        // Weeks start on Sunday, and week 1 is first taken as the one holding January 1. Late
        // December runs on to 53 and is not moved into the next year's week 1.
        int w = (doy + jan1Weekday - 1) / 7 + 1;
        // When January 1 is a Friday or Saturday, the days before the first Sunday keep the old
        // year's last week and the rest shift down one. For 2021, a Friday start: January 1 and 2
        // are week 53, and January 3 has (2 + 5) / 7 + 1 = 2, so week 1.
        if (jan1Weekday == 6)
            w = w == 1 ? 53 : w - 1;
        else if (jan1Weekday == 7)
            w = w == 1 ? (prevLeap ? 53 : 52) : w - 1;
        return w;
    }
    // The label and whether it is a public holiday.
    const char* Label(bool* holiday) const
    {
        const char* text = "";
        *holiday = false;
        // Later calls replace earlier ones, so the order of the tests below decides which name a
        // date with two holidays gets.
        const auto set = [&](const char* t) {
            text = t;
            *holiday = true;
        };
        const unsigned endMonth = y <= 1995 ? 9 : 10;
        // The last Sunday of the month: a week later would lie past its end. This sets only the
        // text; a clock change alone is no public holiday.
        if (wday == 1 && (m == 3 || m == endMonth) && d + 7 > MonthDays(y, m))
            text = m == 3 ? "Begin zomertijd" : "Einde zomertijd";
        if (easter >= 0) {
            const int e = easter;
            // The text is filled here only if Easter Sunday is also the March clock change, as on
            // 2024-03-31; the Monday after gets the plain name.
            if (doy == e || doy == e + 1)
                set(*text ? "Begin zomertijd/ Pasen" : "Pasen");
            if (doy == e + 39)
                set("Hemelvaart");
            if (doy == e + 49 || doy == e + 50)
                set("Pinksteren");
        }
        if (m == 12 && (d == 25 || d == 26))
            set("Kerstmis");
        if (m == 1 && d == 1)
            set("Nieuwjaar");
        if (m == 4) {
            if (y <= 2013) {
                // A holiday that would fall on Sunday moves to the Saturday before, so the earlier
                // date counts only when it is a Saturday.
                if ((d == 30 && wday != 1) || (d == 29 && wday == 7))
                    set("Koninginnedag");
            } else if ((d == 27 && wday != 1) || (d == 26 && wday == 7)) {
                set("Koningsdag");
            }
        }
        return text;
    }
    // Team numbers of O, M, N.
    std::array<std::uint8_t, 3> Rota() const
    {
        // The offset table is indexed by month and the last digit of the year, giving the cycle
        // row of the month's first day; d - 1 steps on from there.
        const unsigned i = wd::MonthOffsetTable[m - 1][y % 10] + d - 1;
        std::array<std::uint8_t, 3> row = wd::RosterCycle[i];
        // In common years after 1998, February 27 takes its night team from the next row of the
        // cycle. row is a copy, so the shared table stays as it is.
        if (!Leap(y) && m == 2 && d == 27 && y > 1998)
            row[2] = wd::RosterCycle[i + 1][2];
        return row;
    }
};

const char* TeamName(std::uint8_t number)
{
    for (const wd::Team& t : wd::Teams)
        if (t.colour == wd::TeamColour[number])
            return t.name.data(); // the names are literals
    return "";
}

int Days()
{
    const char* names[6];
    std::size_t lengths[6];
    // Names and lengths are looked up once, as the loop below needs three of them for each of some
    // 3.6 million dates.
    for (std::uint8_t n = 0; n < 6; ++n) {
        names[n] = TeamName(n);
        lengths[n] = std::strlen(names[n]);
    }
    Out out;
    const char header[] = "date,weekday,week,label,morning,afternoon,night\n";
    out.Put(header, sizeof header - 1);
    for (Walk w(1, 1, 1);; w.Next()) {
        out.Room();
        out.Two(unsigned(w.y) / 100);
        out.Two(unsigned(w.y) % 100);
        out.Put('-');
        out.Two(w.m);
        out.Put('-');
        out.Two(w.d);
        out.Put(',');
        out.Put(char('0' + w.wday));
        out.Put(',');
        const int week = w.Week();
        if (week >= 10)
            out.Put(char('0' + week / 10));
        out.Put(char('0' + week % 10));
        out.Put(',');
        bool holiday;
        const char* label = w.Label(&holiday);
        out.Put(label, std::strlen(label));
        for (std::uint8_t team : w.Rota()) {
            out.Put(',');
            out.Put(names[team], lengths[team]);
        }
        out.Put('\n');
        // Tested before Next, so the walk stops at the last four-digit year. Returning destroys
        // out, which writes the rest of the buffer.
        if (w.y == 9999 && w.m == 12 && w.d == 31)
            return 0;
    }
}

// A zone's changes of offset from a TZif file (RFC 8536): the listed ones, then its closing rule
// ("CET-1CEST,M3.5.0,M10.5.0/3") year by year.
struct Change {
    long long at; // UTC seconds
    long long before, after;
};

long long ReadBig(const unsigned char* p, int n)
{
    long long v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    // Four-byte values are signed: FFFFF1F0 must become -3600, not a large positive number.
    // Eight-byte values already fill v, sign included.
    if (n == 4)
        v = (long long)(std::int32_t)(std::uint32_t)v;
    return v;
}

struct Rule {
    unsigned m, w, d;
    // 02:00, used when the rule has no "/time" part.
    long long time = 7200;
};

// "M3.5.0/2" at s: month, week, weekday, time.
const char* ParseRule(const char* s, Rule* r)
{
    unsigned m = 0, w = 0, d = 0;
    int n = 0;
    std::sscanf(s, "M%u.%u.%u%n", &m, &w, &d, &n);
    *r = {m, w, d};
    s += n;
    if (*s == '/') {
        int h = 0, used = 0;
        std::sscanf(s + 1, "%d%n", &h, &used);
        r->time = h * 3600LL;
        s += 1 + used;
    }
    // Points just past the rule, at the comma if another follows; ReadZone relies on that to find
    // the second rule.
    return s;
}

long long RuleDay(int y, const Rule& r) // days since 1970 of the rule's day in year y
{
    const long long first = DaysFromCivil(y, r.m, 1);
    const int wd0 = Weekday(first) - 1; // 0 = Sunday
    // First matching weekday of the month, then whole weeks on. Week 5 means the last one, so the
    // loop steps back if that overshoots: M10.5.0 in 2024 gives October 6 + 28 = November 3, then
    // October 27.
    long long day = first + (int(r.d) - wd0 + 7) % 7 + 7 * (int(r.w) - 1);
    while (day >= first + MonthDays(y, r.m))
        day -= 7;
    return day;
}

std::vector<Change> ReadZone(const char* path)
{
    std::vector<Change> changes;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return changes;
    std::vector<unsigned char> data;
    unsigned char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    const auto counts = [&](std::size_t at, long long c[6]) {
        for (int i = 0; i < 6; ++i)
            c[i] = ReadBig(&data[at + 20 + 4 * i], 4);
    };
    long long c[6]; // isut, isstd, leap, time, type, char
    counts(0, c);
    // Skips the first data block, which has 4-byte times, to reach the second header and its
    // 8-byte times. The counts are then read again, as the two blocks may differ.
    const std::size_t v1 = 44 + c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[0] + c[1];
    counts(v1, c);
    const unsigned char* p = &data[v1 + 44];
    const unsigned char* idx = p + c[3] * 8;
    const unsigned char* types = idx + c[3];
    const auto offset = [&](int type) { return ReadBig(types + 6 * type, 4); };
    // Type 0 holds before the first listed change.
    long long before = offset(0);
    for (long long i = 0; i < c[3]; ++i) {
        const long long after = offset(idx[i]);
        changes.push_back({ReadBig(p + 8 * i, 8), before, after});
        before = after;
    }
    const char* footer = (const char*)(types + c[4] * 6 + c[5] + c[2] * 12 + c[0] + c[1]) + 1;
    // NAME offset NAME ,rule,rule (offsets west-positive whole hours)
    int stdHours = 0, n = 0;
    std::sscanf(footer, "%*[A-Za-z]%d%*[A-Za-z]%n", &stdHours, &n);
    // n stays 0 unless the whole pattern matched. A footer without summer time rules leaves just
    // the listed changes.
    if (n == 0 || footer[n] != ',')
        return changes;
    // The footer counts west as positive, so CET-1 gives stdOff 3600; summer time is taken as one
    // hour more.
    const long long stdOff = -stdHours * 3600LL, dstOff = stdOff + 3600;
    Rule start, end;
    const char* s = ParseRule(footer + n + 1, &start);
    ParseRule(s + 1, &end);
    const long long last = changes.empty() ? 0 : changes.back().at;
    for (int y = 1970; y <= 10000; ++y) {
        // Each rule time is read on the clock in force before the change. For Amsterdam both come
        // to 01:00 UTC: 02:00 less one hour, and 03:00 less two.
        const long long on = RuleDay(y, start) * 86400 + start.time - stdOff;
        const long long off = RuleDay(y, end) * 86400 + end.time - dstOff;
        // Skips what the file already lists. Clock needs the changes in rising order, which
        // pushing on before off gives where summer time starts and ends within one calendar year.
        if (on > last)
            changes.push_back({on, stdOff, dstOff});
        if (off > last)
            changes.push_back({off, dstOff, stdOff});
    }
    return changes;
}

// UTC of a wall-clock time: its first occurrence; in a gap, read with the offset before. The
// cursor k only moves forward, as the walk does.
struct Clock {
    const std::vector<Change>& z;
    std::size_t k = 0;
    long long Utc(long long local)
    {
        // The change that decides: the first whose later wall-clock reading is still ahead.
        while (k < z.size() && z[k].at + std::max(z[k].before, z[k].after) <= local)
            ++k;
        // With a March change from 3600 to 7200 at 01:00 UTC, the deciding reading is 03:00, so
        // the skipped 02:30 becomes 01:30 UTC. In October 02:30 is still read with 7200, giving
        // 00:30 UTC. z must not be empty.
        return local - (k < z.size() ? z[k].before : z.back().after);
    }
};

struct Figures {
    long long shifts[3] = {}, time[3] = {}, sat = 0, satTime = 0, sun = 0, sunTime = 0, hol = 0, holTime = 0;
};

void Hours(Out& out, long long seconds)
{
    // 36 seconds are a hundredth of an hour. 27000 seconds give 750, printed as 7.5; a fraction of
    // 5 prints as .05.
    const long long hundredths = std::llround(double(seconds) / 36.0);
    out.Number(hundredths / 100);
    const long long frac = hundredths % 100;
    if (frac != 0) {
        out.Put('.');
        out.Put(char('0' + frac / 10));
        if (frac % 10 != 0)
            out.Put(char('0' + frac % 10));
    }
}

void Row(Out& out, const Figures& f)
{
    // Every value brings its own comma in front, so the caller writes the first column without
    // one.
    for (long long v : f.shifts) {
        out.Put(',');
        out.Number(v);
    }
    out.Put(',');
    out.Number(f.shifts[0] + f.shifts[1] + f.shifts[2]);
    for (long long v : f.time) {
        out.Put(',');
        Hours(out, v);
    }
    out.Put(',');
    Hours(out, f.time[0] + f.time[1] + f.time[2]);
    for (auto [n, t] : {std::pair{f.sat, f.satTime}, {f.sun, f.sunTime}, {f.hol, f.holTime}}) {
        out.Put(',');
        out.Number(n);
        out.Put(',');
        Hours(out, t);
    }
    // Leave, sickness, swaps and extra shifts are zero here, and the leave balance is empty.
    const char rest[] = ",0,0,0,0,0,0,0,0,\n";
    out.Put(rest, sizeof rest - 1);
}

int Stats(const char* zonePath)
{
    const std::vector<Change> zone = ReadZone(zonePath);
    if (zone.empty())
        return 1;
    Clock clock{zone};
    std::uint8_t geel = 0;
    for (std::uint8_t n = 1; n < 6; ++n)
        if (wd::TeamColour[n] == wd::clYellow)
            geel = n;
    Out out;
    out.Put("maand,diensten_o,diensten_m,diensten_n,diensten,uren_o,uren_m,uren_n,uren,zaterdag_diensten,"
            "zaterdag_uren,zondag_diensten,zondag_uren,feestdag_diensten,feestdag_uren,verlof_dagen,verlof_uren,"
            "ziek_dagen,ziek_uren,ruil_diensten,ruil_uren,extra_diensten,extra_uren,verlofsaldo_uren\n");
    // Seconds from the midnight that starts the date; 30 hours is 06:00 the next morning.
    static const long long starts[3] = {6 * 3600, 14 * 3600, 22 * 3600}, ends[3] = {14 * 3600, 22 * 3600, 30 * 3600};
    Figures month, total;
    for (Walk w(1, 1, 1);; w.Next()) {
        const auto rota = w.Rota();
        for (int s = 0; s < 3; ++s) {
            if (rota[s] != geel)
                continue;
            const long long base = w.days * 86400;
            // Start before end, since the clock's cursor can't go back. Taking the difference in
            // UTC makes a night over the March change 7 hours and over the October one 9.
            const long long start = clock.Utc(base + starts[s]);
            const long long length = clock.Utc(base + ends[s]) - start;
            bool holiday;
            w.Label(&holiday);
            // A shift counts whole for the date and month it starts in, even a night that ends in
            // the next. Saturday or Sunday and holiday are counted independently, so one shift can
            // add to both.
            for (Figures* f : {&month, &total}) {
                ++f->shifts[s];
                f->time[s] += length;
                if (w.wday == 7) {
                    ++f->sat;
                    f->satTime += length;
                }
                if (w.wday == 1) {
                    ++f->sun;
                    f->sunTime += length;
                }
                if (holiday) {
                    ++f->hol;
                    f->holTime += length;
                }
            }
        }
        if (w.d == MonthDays(w.y, w.m)) {
            out.Room();
            out.Number(w.y, 4);
            out.Put('-');
            out.Number(w.m, 2);
            Row(out, month);
            month = Figures{};
            if (w.y == 9999 && w.m == 12)
                break;
        }
    }
    out.Room();
    out.Put("totaal", 6);
    Row(out, total);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "days") == 0)
        return Days();
    if (argc == 3 && std::strcmp(argv[1], "stats") == 0)
        return Stats(argv[2]);
    std::fputs("gebruik: cli_floor days | cli_floor stats TZIF-BESTAND\n", stderr);
    return 2;
}
