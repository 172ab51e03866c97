// wendeldag-cli stats: a period's shifts and hours for a team, or for the worker with the diary
// applied, per month and in total, as a table for people or CSV for spreadsheets.
#include "cli_args/args.h"
#include "cli_args/command_line.h"
#include "commands.h"
#include "diary_option.h"
#include "output/safe_file.h"
#include "qt_text/qt_text.h"
#include "rules/hours_text.h"
#include "rules/roster.h"
#include "rules/shift_times.h"
#include "stats/figures.h"
#include "stats/table.h"
#include "zone_option.h"

namespace wd::cli {

namespace {

using namespace std::chrono;

// How much CSV text is gathered before it is handed to the output: 1,048,576 bytes. The size is
// tested after a month is added, so a chunk can run over by part of that month.
constexpr std::size_t kChunk = std::size_t(1) << 20;

} // namespace

// Gathers the options into one StatsInput and computes from that. The table is built from the
// finished figures, while CSV is written during the computing; both go to standard output.
int Stats(const QStringList& args)
{
    CommandLine cl(
        QStringLiteral("stats"), QStringLiteral("[opties]"),
        QStringLiteral("Telt de diensten en uren van een ploeg per maand en over de hele periode: ochtend- (O), "
                       "middag- (M) en nachtdiensten (N), de uren per soort in werkelijke tijd (de nacht waarin "
                       "de zomertijd begint duurt 7 uur, die waarin hij eindigt 9), en de diensten en uren op "
                       "zaterdag, zondag en feestdagen. Een nachtdienst telt op de dag waarop hij begint. Met --mine "
                       "telt het de eigen diensten: de ploeg uit het dagboek met verlof, ziekte, ruilen, extra "
                       "diensten en opgegeven uren verwerkt."));
    AddTeamOrMine(cl);
    cl.Add({QStringLiteral("year"), QStringLiteral("JJJJ"),
            QStringLiteral("het jaar, 1 t/m 9999 (in plaats van --from en --to)")});
    AddPeriod(cl, QStringLiteral("eerste datum, JJJJ-MM-DD"), QStringLiteral("laatste datum, JJJJ-MM-DD"));
    AddShiftTimes(cl,
                  QStringLiteral("begin- en eindtijd per dienst (standaard %1); niet genoemde diensten houden de "
                                 "standaardtijd")
                      .arg(ToQString(ShiftTimesText(DefaultShiftTimes()))));
    AddZone(cl,
            QStringLiteral("de tijdzone waarin de tijden op de klok gelden: een IANA-naam zoals %1 "
                           "(standaard); floating telt op de klok, zonder zomertijd")
                .arg(ToQString(kDefaultZone)));
    cl.Add({QStringLiteral("format"), QStringLiteral("VORM"),
            QStringLiteral("table (standaard, om te lezen) of csv (voor een rekenblad)")});
    if (const auto done = cl.Parse(args))
        return *done;
    if (const auto bad = NoOperands(cl))
        return *bad;

    if (!MineOrTeam(cl))
        return kExitBadArguments;
    const bool mine = cl.IsSet(QStringLiteral("mine"));
    // Also called with --mine, where MineOrTeam has already ruled out --team and no team value is
    // expected.
    const auto team = TakeTeam(cl);
    if (team.refused)
        return kExitBadArguments;

    StatsInput in;
    const bool byYear = cl.IsSet(QStringLiteral("year"));
    const bool byDates = cl.IsSet(QStringLiteral("from")) || cl.IsSet(QStringLiteral("to"));
    // Equal means both or neither, and both cases are refused: --year with --from is true == true,
    // no period at all is false == false. A lone --from passes here and is caught by MissingOption
    // below.
    if (byYear == byDates)
        return BadArguments(QStringLiteral("stats verwacht --year JJJJ of --from VAN en --to TOT"));
    if (byYear) {
        const auto y = TakeInteger(cl, QStringLiteral("year"), 1, 9999, 0);
        if (!y)
            return kExitBadArguments;
        // Both ends belong to the period: --year 2024 runs from 1 January up to and including 31
        // December.
        in.from = MakeDate(*y, 1, 1);
        in.to = MakeDate(*y, 12, 31);
    } else {
        if (const auto missing = MissingOption(cl, {"from", "to"}))
            return *missing;
        const auto from = TakeDate(cl, QStringLiteral("from"));
        if (!from)
            return kExitBadArguments;
        const auto to = TakeDate(cl, QStringLiteral("to"));
        if (!to)
            return kExitBadArguments;
        // Equal dates are allowed and give a period of one day.
        if (*to < *from)
            return BadArguments(QStringLiteral("TOT (%1) ligt voor VAN (%2)")
                                    .arg(cl.Value(QStringLiteral("to")), cl.Value(QStringLiteral("from"))));
        in.from = *from;
        in.to = *to;
    }
    const auto times = TakeShiftTimes(cl);
    if (!times)
        return kExitBadArguments;
    in.times = *times;
    const QString format
        = cl.IsSet(QStringLiteral("format")) ? cl.Value(QStringLiteral("format")) : QStringLiteral("table");
    if (format != QLatin1String("table") && format != QLatin1String("csv"))
        return BadArguments(QStringLiteral("onbekende vorm %1 (kies table of csv)").arg(Quoted(format)));
    // A night of the last day ends in the next year: the zone covers a day beyond the period.
    const auto zone = TakeZone(cl, int(year_month_day{in.from}.year()), int(year_month_day{in.to}.year()));
    if (zone.refused)
        return kExitBadArguments;
    // A pointer into the local zone, which must therefore stay alive and unchanged until
    // ComputeFigures is done. With floating there is no value and the pointer keeps its initial
    // state.
    if (zone.value)
        in.zone = &*zone.value;

    // Only now the diary, after every argument was found sound.
    std::optional<MyDiary> my;
    // The diary is read over a longer span than the one counted: for 2024-07-01 to 2024-08-31 it
    // is read from 2024-01-01, while in.from stays 1 July.
    if (mine) {
        // From New Year: the leave before the period counts toward what is left.
        my = ReadMyDiary(cl, MakeDate(int(year_month_day{in.from}.year()), 1, 1), in.to);
        // ReadMyDiary has already told what is missing, so only the exit status is left to give.
        if (!my)
            return kExitFailure;
        in.team = my->team.colour;
        in.diary = my->entries;
        // The diary holds the allowance in hours and the figures take it as converted by
        // EntrySeconds. When the diary names none, the field is left as it was, which is not the
        // same as an allowance of zero.
        if (my->leaveAllowance)
            in.leaveAllowance = EntrySeconds(*my->leaveAllowance);
    } else {
        // A value is present here: without --mine, MineOrTeam demanded --team, and a refused one
        // has already returned.
        in.team = team.value->colour;
    }

    // The table is made in one go from the complete figures, so no month callback is passed.
    if (format != QLatin1String("csv"))
        return WriteOutput(QStringLiteral("-"), TableText(MakeFiguresTable(ComputeFigures(in), TableStyle::Dutch)));
    // CSV line by line as the months come, so a period of thousands of years never sits in memory.
    output::OutputFile out = output::OutputFile::Open("-");
    // Starts with the header, which thus leaves with the first chunk. A short period never fills a
    // chunk and goes out whole in the last write.
    std::string lines(CsvHeader());
    // The callback receives the months one by one while the figures are computed; the return value
    // holds those of the whole period, needed for the closing total.
    const PeriodFigures end = ComputeFigures(in, [&](const MonthFigures& m) {
        AppendCsvMonth(lines, m);
        // Emptied after each handover, so the buffer stays near one chunk however long the period
        // is.
        if (lines.size() >= kChunk) {
            out.Write(lines);
            lines.clear();
        }
    });
    // Possible only after ComputeFigures has returned, which also puts the total below the last
    // month.
    AppendCsvTotal(lines, end);
    // Sends what is left since the last full chunk together with the total. Commit is reached only
    // if that write succeeded; a failure of either ends in the same message.
    if (!out.Write(lines) || !out.Commit())
        return Failed(QString::fromStdString(output::DescribeFailure(out.failure())));
    return kExitOk;
}

} // namespace wd::cli
