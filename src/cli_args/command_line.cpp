/*
 * Turns a subcommand's arguments into checked values and writes the messages for what goes wrong.
 * A subcommand builds a CommandLine, adds its options and then calls Parse, which sorts the
 * arguments into operands_ and given_; the Take functions read given_ afterwards, so they need the
 * parse to be done. Messages go to stderr and help to stdout. A refusal is told where it is found:
 * the caller gets a status, nullopt or a refused result and just ends with the matching exit code.
 */
#include "command_line.h"

#include "diary/diary_store.h"
#include "ical/ical.h"
#include "output/safe_file.h"
#include "output/shown_text.h"
#include "qt_text/qt_text.h"
#include "window_rules/today.h"

#include <QFile>
#include <cstdio>
#include <filesystem>

namespace wd::cli {

namespace {

constexpr qsizetype kHelpWidth = 79;

void Line(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fprintf(stderr, "%s: %s\n", kProgram, bytes.constData());
    std::fflush(stderr);
}

// `text` wrapped at word boundaries to `width` columns, every line after the first indented.
QString Wrapped(const QString& text, qsizetype indent, qsizetype width)
{
    QString out;
    // The caller has already filled indent columns of the first line, so the count starts there.
    qsizetype column = indent;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        // The 1 is the blank before the word: at width 79, a word of 4 after column 74 just fits
        // (79) and one of 5 moves down. A word longer than the line stays whole and sticks out.
        if (i > 0 && column + 1 + w.size() > width) {
            out += u'\n' + QString(indent, u' ');
            column = indent;
        } else if (i > 0) {
            out += u' ';
            ++column;
        }
        out += w;
        column += w.size();
    }
    return out;
}

void AppendList(QString& out, const std::vector<std::pair<QString, QString>>& rows)
{
    qsizetype left = 0;
    for (const auto& r : rows)
        left = std::max(left, r.first.size());
    // Caps the left column at 28, so that one long option does not squeeze the descriptions. These
    // start at left + 4: two blanks before the entry and two behind it. A longer entry gets a line
    // of its own, with the text below it.
    left = std::min<qsizetype>(left, 28);
    for (const auto& r : rows) {
        QString line = QStringLiteral("  ") + r.first;
        if (r.first.size() > left)
            line += u'\n' + QString(left + 4, u' ');
        else
            line += QString(left - r.first.size() + 2, u' ');
        out += line + Wrapped(r.second, left + 4, kHelpWidth) + u'\n';
    }
}

} // namespace

QString Quoted(const QString& text)
{
    const std::string shown = output::ShownText(text.toUtf8().toStdString());
    return u'\'' + ToQString(shown) + u'\'';
}

// Returns the status so that a subcommand can end with return BadArguments(...); the Take
// functions ignore it and give nullopt or a refusal instead.
int BadArguments(const QString& message)
{
    Line(message);
    return kExitBadArguments;
}

int Failed(const QString& message)
{
    Line(message);
    return kExitFailure;
}

void Warn(const QString& message)
{
    Line(QStringLiteral("waarschuwing: ") + message);
}

CommandLine::CommandLine(QString command, QString operands, QString description)
    : command_(std::move(command)), operandsUsage_(std::move(operands)), description_(std::move(description))
{ }

// Has to come before Parse, which knows no option besides help that was not added here; the order
// of the calls is the order in the help text.
void CommandLine::Add(Option option)
{
    options_.push_back(std::move(option));
}

void CommandLine::AddOperand(QString name, QString description)
{
    operandHelp_.emplace_back(std::move(name), std::move(description));
}

QString CommandLine::Help() const
{
    QString out = QStringLiteral("Gebruik: %1 %2 %3\n").arg(QLatin1String(kProgram), command_, operandsUsage_);
    for (const QString& paragraph : description_.split(u'\n'))
        out += Wrapped(paragraph, 0, kHelpWidth) + u'\n';
    if (!operandHelp_.empty()) {
        out += QStringLiteral("\nArgumenten:\n");
        AppendList(out, operandHelp_);
    }
    std::vector<std::pair<QString, QString>> rows;
    for (const Option& o : options_) {
        // A null shortName means the option has just its long form.
        QString left = o.shortName.isNull() ? QString() : QStringLiteral("-%1, ").arg(o.shortName);
        left += QStringLiteral("--") + o.name;
        if (!o.valueName.isEmpty())
            left += u' ' + o.valueName;
        rows.emplace_back(left, o.description);
    }
    // Parse handles help itself and there is no Option for it, so its row is added here by hand.
    rows.emplace_back(QStringLiteral("-h, --help"), QStringLiteral("toont deze hulp"));
    out += QStringLiteral("\nOpties:\n");
    AppendList(out, rows);
    out += u'\n'
        + Wrapped(QStringLiteral("Afsluitstatus: 0 gelukt, 1 mislukt tijdens het uitvoeren (bijvoorbeeld bij het "
                                 "schrijven), 2 ongeldige argumenten."),
                  0, kHelpWidth)
        + u'\n';
    return out;
}

const Option* CommandLine::Find(QStringView name, bool shortName) const
{
    for (const Option& o : options_)
        if (shortName ? (!o.shortName.isNull() && name.size() == 1 && name[0] == o.shortName) : o.name == name)
            return &o;
    return nullptr;
}

// Gives nullopt when the subcommand can go on, otherwise the status to end with. Options are
// recorded under their long name, also when the short one was typed, so IsSet and Value need just
// that one.
std::optional<int> CommandLine::Parse(const QStringList& args)
{
    const QString more = QStringLiteral(" (zie %1 %2 --help)").arg(QLatin1String(kProgram), command_);
    bool optionsEnded = false;
    bool help = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // A lone "-" is an operand and not an option; after "--" everything is, even text that
        // starts with a dash.
        if (optionsEnded || a == u"-" || !a.startsWith(u'-')) {
            operands_ << a;
            continue;
        }
        if (a == u"--") {
            optionsEnded = true;
            continue;
        }
        const bool isLong = a.startsWith(u"--");
        QString name;
        std::optional<QString> attached;
        if (isLong) {
            // For "--pin=ab", eq is 5: name is "pin" (three characters from 2) and attached is
            // "ab". "--pin=" attaches an empty value, which is not the same as none: the next
            // argument is then left alone.
            const qsizetype eq = a.indexOf(u'=');
            name = a.mid(2, eq < 0 ? -1 : eq - 2);
            if (eq >= 0)
                attached = a.mid(eq + 1);
        } else {
            // In "-oplan.ics" the name is "o" and the rest is its value. Short flags cannot be
            // joined for that reason: whatever follows the first letter is taken as a value.
            name = a.mid(1, 1);
            if (a.size() > 2)
                attached = a.mid(2);
        }
        if (name == u"help" || (!isLong && name == u"h")) {
            if (attached)
                return BadArguments(QStringLiteral("%1 neemt geen waarde").arg(Quoted(a.left(isLong ? 6 : 2))) + more);
            // Help is noted and shown after the loop, so a wrong option further on still gets its
            // message.
            help = true;
            continue;
        }
        const Option* o = Find(name, !isLong);
        if (!o)
            return BadArguments(
                QStringLiteral("onbekende optie %1").arg(Quoted(isLong ? a.section(u'=', 0, 0) : a.left(2))) + more);
        const QString shown = isLong ? QStringLiteral("--") + o->name : QStringLiteral("-") + o->shortName;
        if (o->valueName.isEmpty()) {
            if (attached)
                return BadArguments(QStringLiteral("%1 neemt geen waarde").arg(shown) + more);
            given_.emplace_back(o->name, QString());
            continue;
        }
        if (!attached) {
            if (i + 1 >= args.size())
                return BadArguments(QStringLiteral("%1 verwacht een waarde (%2)").arg(shown, o->valueName) + more);
            // Takes the next argument as it is, even one with a leading dash; "-o -" depends on
            // that.
            attached = args[++i];
        }
        given_.emplace_back(o->name, *attached);
    }
    if (help) {
        const QByteArray text = Help().toUtf8();
        std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
    }
    return std::nullopt;
}

bool CommandLine::IsSet(const QString& name) const
{
    for (const auto& g : given_)
        if (g.first == name)
            return true;
    return false;
}

QString CommandLine::Value(const QString& name) const
{
    // Searches from the back, so the last of repeated options wins: "--user a --user b" gives b.
    // An option that was not given and a flag both give an empty string; IsSet tells them apart.
    for (auto it = given_.rbegin(); it != given_.rend(); ++it)
        if (it->first == name)
            return it->second;
    return {};
}

std::optional<int> NoOperands(const CommandLine& cl)
{
    if (!cl.Operands().isEmpty())
        return BadArguments(
            QStringLiteral("%1 verwacht geen losse argumenten: %2").arg(cl.Command(), Quoted(cl.Operands().first())));
    return std::nullopt;
}

std::optional<int> MissingOption(const CommandLine& cl, std::initializer_list<const char*> names)
{
    // Asks whether each option was given, not what it holds; the first one missing is named.
    for (const char* name : names)
        if (!cl.IsSet(QLatin1String(name)))
            return BadArguments(QStringLiteral("%1 mist --%2 (zie %3 %1 --help)")
                                    .arg(cl.Command(), QLatin1String(name), QLatin1String(kProgram)));
    return std::nullopt;
}

void AddMonth(CommandLine& cl, const QString& what)
{
    cl.Add({QStringLiteral("month"), QStringLiteral("JJJJ-MM"),
            what + QStringLiteral(", JJJJ-MM (0001-02 t/m 9999-11); standaard de huidige maand")});
}

std::optional<YearMonth> TakeMonth(const CommandLine& cl)
{
    if (!cl.IsSet(QStringLiteral("month"))) {
        const std::chrono::year_month_day today{SystemToday()};
        return YearMonth{int(today.year()), unsigned(today.month())};
    }
    const QString text = cl.Value(QStringLiteral("month"));
    const auto ym = ParseYearMonth(text);
    if (!ym) {
        BadArguments(QStringLiteral("ongeldige maand %1 (verwacht JJJJ-MM)").arg(Quoted(text)));
        return std::nullopt;
    }
    // The grid reaches into the month before and needs the first day of the month after.
    if ((ym->year == 1 && ym->month < 2) || (ym->year == 9999 && ym->month > 11)) {
        BadArguments(QStringLiteral("maand %1 valt buiten 0001-02 t/m 9999-11").arg(Quoted(text)));
        return std::nullopt;
    }
    return ym;
}

QString TeamNames(const QString& lastJoin)
{
    QStringList names = TeamNameList();
    // takeLast needs at least one name in the list. With " of " as lastJoin, the names A, B and C
    // become "A, B of C".
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + lastJoin + last;
}

void AddPeriod(CommandLine& cl, const QString& fromWhat, const QString& toWhat)
{
    cl.Add({QStringLiteral("from"), QStringLiteral("VAN"), fromWhat});
    cl.Add({QStringLiteral("to"), QStringLiteral("TOT"), toWhat});
}

void AddAlarm(CommandLine& cl)
{
    cl.Add({QStringLiteral("alarm"), QStringLiteral("MINUTEN"),
            QStringLiteral("een herinnering zoveel minuten voor elke dienst (0 t/m %1)").arg(ical::kMaxAlarmMinutes)});
}

OptionResult<std::chrono::minutes> TakeAlarm(const CommandLine& cl)
{
    if (!cl.IsSet(QStringLiteral("alarm")))
        return {};
    // The fallback of 0 is not reached, as the option is known to be set. Without the option the
    // result has no value, while "--alarm 0" gives a real one.
    const auto value = TakeInteger(cl, QStringLiteral("alarm"), 0, ical::kMaxAlarmMinutes, 0);
    if (!value)
        return OptionResult<std::chrono::minutes>::Refused();
    return {false, std::chrono::minutes{*value}};
}

void AddTeam(CommandLine& cl, const QString& what)
{
    // The text in what must contain %1, which is where the names of the teams go.
    cl.Add({QStringLiteral("team"), QStringLiteral("PLOEG"), what.arg(TeamNames())});
}

OptionResult<Team> TakeTeam(const CommandLine& cl)
{
    if (!cl.IsSet(QStringLiteral("team")))
        return {};
    const QString text = cl.Value(QStringLiteral("team"));
    const auto team = TeamOfName(text.toStdString());
    if (!team) {
        BadArguments(QStringLiteral("onbekende ploeg %1 (%2)").arg(Quoted(text), TeamNames(QStringLiteral(" of "))));
        return OptionResult<Team>::Refused();
    }
    return {false, team};
}

// The fallback is returned without a range check; nullopt comes after the message.
std::optional<int> TakeInteger(const CommandLine& cl, const QString& name, int min, int max, int fallback)
{
    if (!cl.IsSet(name))
        return fallback;
    const QString text = cl.Value(name);
    const auto v = ParseInteger(text, min, max);
    if (!v)
        BadArguments(QStringLiteral("ongeldige waarde %1 voor --%2 (een geheel getal van %3 t/m %4)")
                         .arg(Quoted(text), name)
                         .arg(min)
                         .arg(max));
    return v;
}

std::optional<Date> TakeDate(const CommandLine& cl, const QString& name, std::optional<Date> fallback)
{
    // Without a fallback the date is required: a missing option then goes on to ParseDate as empty
    // text.
    if (fallback && !cl.IsSet(name))
        return fallback;
    const QString text = cl.Value(name);
    const auto date = ParseDate(text);
    if (!date)
        BadArguments(QStringLiteral("ongeldige datum %1 (verwacht JJJJ-MM-DD tussen 0001-01-01 en 9999-12-31)")
                         .arg(Quoted(text)));
    return date;
}

void AddOutput(CommandLine& cl, const QString& what)
{
    cl.Add({QStringLiteral("output"), QStringLiteral("BESTAND"), what + QStringLiteral("; - is de standaarduitvoer"),
            u'o'});
}

std::optional<QString> TakeOutput(const CommandLine& cl)
{
    const QString path = cl.Value(QStringLiteral("output"));
    if (path.isEmpty()) {
        BadArguments(QStringLiteral("geef het uitvoerbestand op met -o BESTAND (of -o - voor de standaarduitvoer)"));
        return std::nullopt;
    }
    // Whatever the command, its output never takes the place of the diary it may be reading.
    const std::filesystem::path diary = cl.IsSet(QStringLiteral("diary"))
        ? std::filesystem::path(QFile::encodeName(cl.Value(QStringLiteral("diary"))).toStdString())
        : diary::DefaultDiaryPath();
    // "-" stands for standard output and not for a file, so the comparison with the diary is
    // skipped for it.
    if (path != QLatin1String("-") && diary::IsDiaryFile(QFile::encodeName(path).toStdString(), diary)) {
        BadArguments(QStringLiteral("%1 is het dagboek zelf; kies een andere naam voor de uitvoer").arg(Quoted(path)));
        return std::nullopt;
    }
    return path;
}

int WriteOutput(const QString& path, std::string_view bytes)
{
    output::Failure failure;
    // The failure is read just when WriteFile returns false, and its description becomes the
    // message.
    if (output::WriteFile(QFile::encodeName(path).toStdString(), bytes, &failure))
        return kExitOk;
    return Failed(QString::fromStdString(output::DescribeFailure(failure)));
}

} // namespace wd::cli
