// wendeldag-cli days FROM TO: one CSV line per date with weekday, week, label and the three teams.
#include "cli_args/command_line.h"
#include "commands.h"
#include "output/safe_file.h"
#include "rules/calendar.h"
#include "rules/date_text.h"
#include "rules/roster.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace wd::cli {

namespace {

std::string_view TeamName(Colour c)
{
    for (const Team& t : Teams)
        if (t.colour == c)
            return t.name;
    return {};
}

// Reads errno, so it must be called straight after the failed fwrite or fflush, before another
// library call can overwrite the reason.
int StdoutFailed()
{
    output::Failure failure;
    failure.error = errno;
    failure.path = "-";
    return Failed(QString::fromStdString(output::DescribeFailure(failure)));
}

} // namespace

int Days(const QStringList& args)
{
    CommandLine cl(QStringLiteral("days"), QStringLiteral("VAN TOT"),
                   QStringLiteral("Schrijft voor elke datum van VAN tot en met TOT een CSV-regel naar de "
                                  "standaarduitvoer:\ndate,weekday,week,label,morning,afternoon,night\nweekday 1 "
                                  "(zondag) t/m 7 (zaterdag); de drie ploegen van ochtend-, middag- en nachtdienst."));
    cl.AddOperand(QStringLiteral("VAN"), QStringLiteral("eerste datum, JJJJ-MM-DD (0001-01-01 t/m 9999-12-31)"));
    cl.AddOperand(QStringLiteral("TOT"), QStringLiteral("laatste datum, JJJJ-MM-DD"));
    if (const auto done = cl.Parse(args))
        return *done;

    // Check.
    const QStringList& pos = cl.Operands();
    if (pos.size() < 2)
        return BadArguments(QStringLiteral("days verwacht twee datums: VAN en TOT (JJJJ-MM-DD)"));
    if (pos.size() > 2)
        return BadArguments(QStringLiteral("days verwacht precies twee datums, niet %1").arg(pos.size()));
    const auto from = ParseDate(pos[0]);
    if (!from)
        return BadArguments(QStringLiteral("ongeldige datum %1 (verwacht JJJJ-MM-DD tussen 0001-01-01 en 9999-12-31)")
                                .arg(Quoted(pos[0])));
    const auto to = ParseDate(pos[1]);
    if (!to)
        return BadArguments(QStringLiteral("ongeldige datum %1 (verwacht JJJJ-MM-DD tussen 0001-01-01 en 9999-12-31)")
                                .arg(Quoted(pos[1])));
    if (*from > *to)
        return BadArguments(QStringLiteral("VAN (%1) ligt na TOT (%2)").arg(pos[0], pos[1]));

    // Run and write: line by line into one buffer, written out in 64 KiB pieces, so the whole
    // range never sits in memory; one date after the other with its parts and its year's facts
    // kept, so no line works them out again.
    constexpr std::size_t kPiece = std::size_t(1) << 16, kLineMax = 128; // a line is under 64
    std::vector<char> buf(kPiece);
    char* const begin = buf.data();
    char* const flushAt = begin + kPiece - kLineMax;
    char* at = begin;
    // std::copy, not memcpy: an empty label's view may have no data pointer at all.
    const auto put = [&at](std::string_view s) { at = std::copy(s.begin(), s.end(), at); };
    const auto write = [&] {
        const std::size_t n = std::size_t(at - begin);
        at = begin;
        return std::fwrite(begin, 1, n, stdout) == n;
    };
    put("date,weekday,week,label,morning,afternoon,night\n");
    CivilDay day = CivilDay::Of(*from);
    YearFacts year = FactsOfYear(day.year);
    for (;;) {
        at = WriteIsoDate(at, day);
        *at++ = ',';
        *at++ = char('0' + day.weekday);
        *at++ = ',';
        const unsigned week = WeekNumber(day, year);
        if (week >= 10)
            *at++ = char('0' + week / 10);
        *at++ = char('0' + week % 10);
        *at++ = ',';
        put(SpecialDayLabel(day, year).text);
        const DayRoster r = RosterForDate(day);
        for (Shift s : Shifts) {
            *at++ = ',';
            put(TeamName(r[s]));
        }
        *at++ = '\n';
        if (at >= flushAt && !write())
            return StdoutFailed();
        if (day.date == *to)
            break;
        if (day.Step())
            year = FactsOfYear(day.year);
    }
    if (!write() || std::fflush(stdout) != 0)
        return StdoutFailed();
    return kExitOk;
}

} // namespace wd::cli
