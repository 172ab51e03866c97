// wendeldag-cli days FROM TO: one CSV line per date with weekday, week, label and the three teams.
#include "args.h"
#include "commands.h"
#include "rules/calendar.h"
#include "rules/roster.h"

#include <QCommandLineParser>
#include <cstdio>
#include <string>

namespace wd::cli {

namespace {

void AppendDigits(std::string& out, unsigned value, int width)
{
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(buf, std::size_t(width));
}

std::string_view TeamName(Colour c)
{
    auto t = TeamOfColour(c);
    return t ? t->name : std::string_view{};
}

} // namespace

int Days(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Schrijft voor elke datum van VAN tot en met TOT een CSV-regel:\n"
        "date,weekday,week,label,morning,afternoon,night\n"
        "weekday 1 (zondag) t/m 7 (zaterdag); de drie ploegen van ochtend-, middag- en nachtdienst.");
    parser.addHelpOption();
    parser.addPositionalArgument("VAN", "eerste datum, JJJJ-MM-DD (0001-01-01 t/m 9999-12-31)");
    parser.addPositionalArgument("TOT", "laatste datum, JJJJ-MM-DD");
    if (!parser.parse(args))
        return Fail(parser.errorText());
    if (parser.isSet("help")) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QStringList pos = parser.positionalArguments();
    if (pos.size() < 2)
        return Fail(QStringLiteral("days verwacht twee datums: VAN en TOT (JJJJ-MM-DD)"));
    if (pos.size() > 2)
        return Fail(QStringLiteral("days verwacht precies twee datums, niet %1").arg(pos.size()));
    const auto from = ParseDate(pos[0]);
    if (!from)
        return Fail(QStringLiteral("ongeldige datum '%1' (verwacht JJJJ-MM-DD tussen 0001-01-01 en 9999-12-31)").arg(pos[0]));
    const auto to = ParseDate(pos[1]);
    if (!to)
        return Fail(QStringLiteral("ongeldige datum '%1' (verwacht JJJJ-MM-DD tussen 0001-01-01 en 9999-12-31)").arg(pos[1]));
    if (*from > *to)
        return Fail(QStringLiteral("VAN (%1) ligt na TOT (%2)").arg(pos[0], pos[1]));

    std::string out;
    out.reserve(1 << 20);
    out += "date,weekday,week,label,morning,afternoon,night\n";
    for (Date d = *from; d <= *to; d += std::chrono::days{1}) {
        const std::chrono::year_month_day ymd{d};
        AppendDigits(out, unsigned(int(ymd.year())), 4);
        out += '-';
        AppendDigits(out, unsigned(ymd.month()), 2);
        out += '-';
        AppendDigits(out, unsigned(ymd.day()), 2);
        out += ',';
        out += char('0' + WeekdayNumber(d));
        out += ',';
        const unsigned week = WeekNumber(d);
        if (week >= 10)
            out += char('0' + week / 10);
        out += char('0' + week % 10);
        out += ',';
        out += SpecialDayLabel(d);
        const DayRoster r = RosterForDate(d);
        out += ',';
        out += TeamName(r.Morning);
        out += ',';
        out += TeamName(r.Afternoon);
        out += ',';
        out += TeamName(r.Night);
        out += '\n';
        if (out.size() > (1 << 20) - 128) {
            if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
                return Fail(QStringLiteral("schrijven naar de standaarduitvoer mislukt"));
            out.clear();
        }
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return Fail(QStringLiteral("schrijven naar de standaarduitvoer mislukt"));
    return 0;
}

} // namespace wd::cli
