// wendeldag-cli diary list | export | import: the worker's own diary as CSV; diary team and
// diary allowance: its settings.
#include "cli_args/args.h"
#include "cli_args/command_line.h"
#include "commands.h"
#include "diary/diary_csv.h"
#include "diary/diary_store.h"
#include "diary_option.h"
#include "output/safe_file.h"
#include "qt_text/qt_text.h"
#include "rules/hours_text.h"

#include <QFile>
#include <cstdio>
#include <string>

namespace wd::cli {

namespace {

// The diary's CSV (with the settings, when given) into `path`, the entries written as they are
// read, so a diary of a million entries never sits in memory. Whole or not at all, as WriteOutput.
int WriteCsv(const QString& path, diary::DiaryStore& store, Date from, Date to, const DiarySettings* settings)
{
    // 1 << 20 is 1,048,576 bytes. The limit is tested after a record is added, so the chunk can
    // pass it by up to one record.
    constexpr std::size_t kChunk = std::size_t(1) << 20;
    // Opened before any entry is read, so a path that cannot be written fails at once. encodeName
    // turns the name into the bytes the file system uses; List passes "-" here.
    output::OutputFile out = output::OutputFile::Open(QFile::encodeName(path).toStdString());
    if (!out.ok())
        return Failed(ToQString(output::DescribeFailure(out.failure())));
    // The header and the settings go into the same chunk as the first records, so an empty diary
    // still gives a CSV with its header line.
    std::string chunk(diary::kDiaryCsvHeader);
    chunk += "\r\n";
    // Only Export passes settings; List passes null, and its output then has the header and
    // entries alone. The settings stand between the header and the first record.
    if (settings)
        diary::AppendDiaryCsvSettings(chunk, *settings);
    // The chunk is cleared after each write and used again, so memory stays near one chunk however
    // many entries come by. What is left when the last entry has passed is written below.
    store.ForEachEntry(from, to, [&](const DiaryEntry& e) {
        diary::AppendDiaryCsvRecord(chunk, e);
        if (chunk.size() >= kChunk) {
            out.Write(chunk);
            chunk.clear();
        }
    });
    // The rest of the last chunk may be empty, when the last record happened to fill it. Commit
    // comes after this write and is skipped when the write fails, so an output that missed its
    // tail is not committed.
    if (!out.Write(chunk) || !out.Commit())
        return Failed(ToQString(output::DescribeFailure(out.failure())));
    return kExitOk;
}

// Checks the options first and opens the diary last, so a wrong option ends the command before the
// diary is touched. The other subcommands here keep the same order.
int List(const QStringList& args)
{
    CommandLine cl(QStringLiteral("diary list"), QStringLiteral("[opties]"),
                   QStringLiteral("Schrijft de dagboekregels als CSV naar de standaarduitvoer "
                                  "(datum,soort,dienst,uren,tekst)."));
    AddPeriod(cl, QStringLiteral("eerste datum, JJJJ-MM-DD"), QStringLiteral("laatste datum, JJJJ-MM-DD"));
    AddDiary(cl);
    // Parse gives a value when the command must end here, and that value is the exit status; an
    // empty result means go on.
    if (const auto done = cl.Parse(args))
        return *done;
    if (const auto bad = NoOperands(cl))
        return *bad;
    // An option left out takes the default given here, so a plain list runs from kFirstDate to
    // kLastDate.
    const auto from = TakeDate(cl, QStringLiteral("from"), kFirstDate);
    if (!from)
        return kExitBadArguments;
    const auto to = TakeDate(cl, QStringLiteral("to"), kLastDate);
    if (!to)
        return kExitBadArguments;
    // Equal dates pass: --from 2024-05-01 --to 2024-05-01 asks for one day. Only a reversed period
    // is refused, and the message repeats both dates as the user typed them.
    if (*from > *to)
        return BadArguments(QStringLiteral("--from (%1) ligt na --to (%2)")
                                .arg(cl.Value(QStringLiteral("from")), cl.Value(QStringLiteral("to"))));
    diary::DiaryStore store(DiaryPath(cl));
    if (!Readable(store))
        return kExitFailure;
    return WriteCsv(QStringLiteral("-"), store, *from, *to, nullptr);
}

// Unlike List it needs an output name and takes no period: it writes from kFirstDate to kLastDate
// and adds the settings, so Import can put those back too.
int Export(const QStringList& args)
{
    CommandLine cl(QStringLiteral("diary export"), QStringLiteral("-o BESTAND [opties]"),
                   QStringLiteral("Schrijft het hele dagboek als CSV-bestand, dat diary import weer inleest."));
    AddOutput(cl, QStringLiteral("het CSV-bestand"));
    AddDiary(cl);
    if (const auto done = cl.Parse(args))
        return *done;
    if (const auto bad = NoOperands(cl))
        return *bad;
    const auto out = TakeOutput(cl);
    if (!out)
        return kExitBadArguments;
    diary::DiaryStore store(DiaryPath(cl));
    if (!Readable(store))
        return kExitFailure;
    // A local copy that outlives the WriteCsv call, which takes only a pointer to it.
    const DiarySettings settings = store.Settings();
    return WriteCsv(*out, store, kFirstDate, kLastDate, &settings);
}

// Works in two passes over the same text, both through readAll. The first checks each line, counts
// the entries and picks up the settings; the second hands the entries to the store. The diary is
// not opened until the first pass has succeeded, so a faulty file leaves it alone.
int Import(const QStringList& args)
{
    CommandLine cl(QStringLiteral("diary import"), QStringLiteral("BESTAND [opties]"),
                   QStringLiteral("Leest dagboekregels uit een CSV-bestand van diary export in het dagboek: alles "
                                  "of niets. Regels die het dagboek al heeft, worden niet nog eens toegevoegd."));
    cl.AddOperand(QStringLiteral("BESTAND"), QStringLiteral("het CSV-bestand (- voor de standaardinvoer)"));
    AddDiary(cl);
    if (const auto done = cl.Parse(args))
        return *done;
    if (cl.Operands().size() != 1)
        return BadArguments(QStringLiteral("diary import verwacht precies één CSV-bestand"));

    QFile in;
    const QString path = cl.Operands().first();
    const bool fromStdin = path == QLatin1String("-");
    // The comma expression sets the name first and yields the result of open. Standard input is
    // opened from the existing C stream and needs no name.
    const bool opened
        = fromStdin ? in.open(stdin, QIODevice::ReadOnly) : (in.setFileName(path), in.open(QIODevice::ReadOnly));
    if (!opened)
        return Failed(QStringLiteral("kan %1 niet lezen: %2").arg(Quoted(path), in.errorString()));
    // A diary of a lifetime is a few megabytes; far larger is not an export of ours.
    constexpr qint64 kMaxBytes = 256 << 20;
    const auto tooLarge = [&] {
        return Failed(QStringLiteral("%1 is groter dan 256 MiB; dat is geen dagboekexport").arg(Quoted(path)));
    };
    // Standard input or a pipe cannot be read twice: its text is kept. A file is read twice, piece by
    // piece: once to check every line before the diary is touched, once into the diary.
    const bool keep = fromStdin || in.isSequential();
    QByteArray kept;
    if (keep) {
        // A pipe hands over what it holds at each read, not the whole text: read to its end.
        for (;;) {
            // Asks for at most one byte more than the limit allows in total: with nothing kept yet
            // that is 268,435,457 bytes. The one extra byte is enough to tell a text that is too
            // large from one of exactly 256 MiB, without holding more.
            const QByteArray more = in.read(kMaxBytes + 1 - kept.size());
            if (more.isEmpty())
                break;
            kept += more;
            if (kept.size() > kMaxBytes)
                return tooLarge();
        }
        // An empty read ends the loop both at the end of the text and after an error; only the
        // error state tells them apart. Without this test a broken pipe read would pass for a
        // complete, shorter file.
        if (in.error() != QFileDevice::NoError)
            return Failed(QStringLiteral("kan %1 niet lezen: %2").arg(Quoted(path), in.errorString()));
    } else if (in.size() > kMaxBytes) {
        // A regular file knows its size, so it is refused before a byte of it is read.
        return tooLarge();
    }
    // Feeds the whole text to the given reader, from memory or from the file. The result is set
    // only when reading itself failed; a fault in the CSV stays in reader.error(), so callers must
    // look at both.
    const auto readAll = [&](diary::DiaryCsvReader& reader) -> std::optional<QString> {
        if (keep) {
            reader.Read(std::string_view(kept.constData(), std::size_t(kept.size())));
        } else {
            const auto read
                = [&](char* buffer, std::size_t size) { return std::ptrdiff_t(in.read(buffer, qint64(size))); };
            // The first pass leaves the file at its end, so each pass must go back to the start;
            // without the seek the second would find no entries.
            if (!in.seek(0) || !diary::ReadDiaryCsv(read, reader))
                return in.errorString();
            return std::nullopt;
        }
        // Reached only for kept text, which was handed over in one piece; the file branch has
        // returned by now.
        reader.Finish();
        return std::nullopt;
    };
    std::size_t entries = 0;
    // The entries are counted and dropped, so checking a large file does not hold them all in
    // memory. The count later decides whether the second pass is needed.
    diary::DiaryCsvReader check([&](DiaryEntry&&) { ++entries; });
    if (const auto unread = readAll(check))
        return Failed(QStringLiteral("kan %1 niet lezen: %2").arg(Quoted(path), *unread));
    if (!check.error().empty())
        return Failed(QStringLiteral("%1, %2; er is niets ingelezen").arg(Quoted(path), ToQString(check.error())));
    // Taken from the checking pass; the reader of the second pass supplies entries only.
    const DiarySettings settings = check.settings();

    diary::DiaryStore store(DiaryPath(cl));
    // An absent diary gets past this test, so an import can start a new one. ReadOnly and Unusable
    // stop here, before the second pass.
    if (store.State() == diary::DiaryState::ReadOnly || store.State() == diary::DiaryState::Unusable)
        return Failed(ToQString(store.Problem()) + QStringLiteral(" Er is niets ingelezen."));
    // Lets the store pull the entries one by one instead of receiving a full list. An empty result
    // means all were delivered; a text tells why not. The same input passed the check a moment
    // ago, so any failure now is reported as a file that changed in between.
    const auto source = [&](const std::function<void(const DiaryEntry&)>& entry) -> std::optional<std::string> {
        diary::DiaryCsvReader reader([&](DiaryEntry&& e) { entry(e); });
        const auto unread = readAll(reader);
        if (unread || !reader.error().empty())
            return QStringLiteral("%1 veranderde tijdens het inlezen.").arg(Quoted(path)).toStdString();
        return std::nullopt;
    };
    // Without entries the diary is left as it is, or not made, unless the file sets a setting.
    const auto result
        = entries == 0 ? store.Import(std::vector<DiaryEntry>{}, settings) : store.Import(source, settings);
    if (result.error)
        return Failed(ToQString(*result.error) + QStringLiteral(" Er is niets ingelezen."));
    // An entry of any kind, in the window's word: one "dagboekregel", else "dagboekregels".
    std::printf("%zu %s ingelezen, %zu %s al in het dagboek.\n", result.added,
                result.added == 1 ? "dagboekregel" : "dagboekregels", result.alreadyThere,
                result.alreadyThere == 1 ? "stond" : "stonden");
    // Printed only when the file names a team. The name is printed with its length because a
    // string view need not end in a zero byte.
    if (const auto team = settings.team ? TeamOfColour(*settings.team) : std::nullopt)
        std::printf("Mijn ploeg: %.*s.\n", int(team->name.size()), team->name.data());
    if (settings.leaveAllowance)
        std::printf("Verlofrecht: %s uur per jaar.\n", PeopleHours(EntrySeconds(*settings.leaveAllowance)).c_str());
    // printf only fills a buffer, so a full disk or closed pipe may show up first at the flush.
    // The import is already done by then; the status reports the lost output.
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

// Shows a setting, or sets it from the one operand; settings makes the diary when there is none.
int TeamSetting(const QStringList& args)
{
    CommandLine cl(QStringLiteral("diary team"), QStringLiteral("[PLOEG] [opties]"),
                   QStringLiteral("Toont de eigen ploeg van het dagboek (\"Mijn ploeg\"), of kiest hem: %1. "
                                  "stats --mine en ics --mine tellen de diensten van die ploeg.")
                       .arg(TeamNames(QStringLiteral(" of "))));
    cl.AddOperand(QStringLiteral("PLOEG"), QStringLiteral("de ploeg om te kiezen"));
    AddDiary(cl);
    if (const auto done = cl.Parse(args))
        return *done;
    if (cl.Operands().size() > 1)
        return BadArguments(QStringLiteral("diary team verwacht hoogstens één ploeg"));
    // Stays empty without an operand, and that is what selects showing over setting below. An
    // unknown name is refused here, before the diary is opened.
    std::optional<wd::Team> chosen;
    if (!cl.Operands().isEmpty()) {
        chosen = TeamOfName(cl.Operands().first().toStdString());
        if (!chosen)
            return BadArguments(QStringLiteral("onbekende ploeg %1 (%2)")
                                    .arg(Quoted(cl.Operands().first()), TeamNames(QStringLiteral(" of "))));
    }
    diary::DiaryStore store(DiaryPath(cl));
    if (!chosen) {
        if (!Readable(store))
            return kExitFailure;
        const auto team = store.MyTeam();
        // Having no team is a failure, not an empty line, so a script can tell it from an answer
        // by the exit status.
        if (!team)
            return Failed(QStringLiteral("het dagboek noemt geen eigen ploeg; kies er een met wendeldag-cli diary "
                                         "team PLOEG"));
        std::printf("%.*s\n", int(team->name.size()), team->name.data());
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
    }
    // Setting and saving are separate steps, and each gives a reason when it fails. The save is
    // tried only after the store has accepted the team.
    if (auto why = store.SetMyTeam(*chosen))
        return Failed(ToQString(*why));
    if (auto why = store.SaveSettings())
        return Failed(ToQString(*why));
    return kExitOk;
}

// Has three modes: an operand sets the allowance, --clear removes it, and neither shows it.
// Showing needs a readable diary; the other two go through SetLeaveAllowance and SaveSettings.
int AllowanceSetting(const QStringList& args)
{
    CommandLine cl(QStringLiteral("diary allowance"), QStringLiteral("[UREN] [opties]"),
                   QStringLiteral("Toont het verlofrecht van het dagboek: de uren verlof per kalenderjaar, of stelt "
                                  "het in. stats --mine en het jaaroverzicht tonen wat er van over is."));
    cl.AddOperand(QStringLiteral("UREN"), QStringLiteral("uren per jaar, 0 t/m 8784 (bijv. 216 of 187,5)"));
    cl.Add({QStringLiteral("clear"), QString(), QStringLiteral("het verlofrecht weghalen")});
    AddDiary(cl);
    if (const auto done = cl.Parse(args))
        return *done;
    const bool clear = cl.IsSet(QStringLiteral("clear"));
    // An amount together with --clear contradicts itself, so "216 --clear" is refused and neither
    // wins silently.
    if (cl.Operands().size() > 1 || (clear && !cl.Operands().isEmpty()))
        return BadArguments(QStringLiteral("diary allowance verwacht één aantal uren of --clear"));
    // Empty both for showing and for --clear, so the code below must test clear as well before it
    // decides to show.
    std::optional<double> hours;
    if (!cl.Operands().isEmpty()) {
        std::string why;
        // The upper limit goes into the parser, which may explain a refusal in why; if it leaves
        // that empty, the message falls back on a general hint.
        hours = ParseHours(cl.Operands().first().toStdString(), &why, kMaxLeaveAllowanceHours);
        if (!hours)
            return BadArguments(QStringLiteral("ongeldig verlofrecht %1: %2")
                                    .arg(Quoted(cl.Operands().first()),
                                         why.empty() ? QStringLiteral("geef een aantal uren") : ToQString(why)));
    }
    diary::DiaryStore store(DiaryPath(cl));
    if (!hours && !clear) {
        if (!Readable(store))
            return kExitFailure;
        const auto allowance = store.LeaveAllowance();
        if (!allowance)
            return Failed(QStringLiteral("het dagboek heeft geen verlofrecht; stel het in met wendeldag-cli diary "
                                         "allowance UREN"));
        std::printf("%s\n", FileHours(*allowance).c_str());
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
    }
    if (clear && store.State() == diary::DiaryState::Absent)
        return kExitOk; // nothing to take away, and no file to make for it
    // With --clear, hours is still empty, and passing the empty value is what takes the allowance
    // away.
    if (auto why = store.SetLeaveAllowance(hours))
        return Failed(ToQString(*why));
    if (auto why = store.SaveSettings())
        return Failed(ToQString(*why));
    return kExitOk;
}

} // namespace

int Diary(const QStringList& args)
{
    // value(0) gives an empty string when there are no arguments, and mid(1) then gives an empty
    // list, so neither needs a size check. An empty name ends in the message near the end that
    // lists the choices.
    const QString sub = args.value(0);
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("list"))
        return List(rest);
    if (sub == QLatin1String("export"))
        return Export(rest);
    if (sub == QLatin1String("import"))
        return Import(rest);
    if (sub == QLatin1String("team"))
        return TeamSetting(rest);
    if (sub == QLatin1String("allowance"))
        return AllowanceSetting(rest);
    // Matches only directly after diary; in "diary list --help" the option goes to List with the
    // rest of its arguments.
    if (sub == QLatin1String("--help") || sub == QLatin1String("-h")) {
        std::fputs("Gebruik: wendeldag-cli diary list|export|import|team|allowance [opties]\n"
                   "  list [--from VAN] [--to TOT]   dagboekregels als CSV naar de standaarduitvoer\n"
                   "  export -o BESTAND              het hele dagboek als CSV-bestand, met de instellingen\n"
                   "  import BESTAND                 dagboekregels uit een CSV-bestand (alles of niets)\n"
                   "  team [PLOEG]                   de eigen ploeg (\"Mijn ploeg\") tonen of kiezen\n"
                   "  allowance [UREN] [--clear]     het verlofrecht in uren per jaar tonen of instellen\n"
                   "  --diary BESTAND                een ander dagboekbestand\n",
                   stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
    }
    if (sub.isEmpty())
        return BadArguments(
            QStringLiteral("diary verwacht list, export, import, team of allowance (zie wendeldag-cli diary --help)"));
    return BadArguments(
        QStringLiteral("onbekende opdracht diary %1 (list, export, import, team of allowance)").arg(Quoted(sub)));
}

} // namespace wd::cli
