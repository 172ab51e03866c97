// The bash completion of wendeldag-cli, run by bash with bash-completion as a user's shell runs
// it, and held against the team table and the program's own help.
#include "rules/roster.h"
#include "support/run_cli.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The path comes from the WD_SOURCE_DIR macro at compile time, so these tests run the script in
// the source tree and not an installed copy.
const QString kScript = QStringLiteral(WD_SOURCE_DIR "/data/completion/wendeldag-cli");

// The candidates the completion offers for the last word of line ("" after a blank).
QStringList Complete(const QString& line)
{
    QStringList words = line.split(QLatin1Char(' '));
    // Rebuilds the variables bash sets before it calls a completion function, then calls that
    // function with command, current word and previous word. read drops a trailing blank, so an
    // empty last word is added by hand: "wendeldag-cli diary " becomes three words, the last one
    // empty, with COMP_CWORD 2.
    QString script
        = QStringLiteral("source /usr/share/bash-completion/bash_completion\n"
                         "source \"$1\"\n"
                         "COMP_LINE=\"$2\"; COMP_POINT=${#COMP_LINE}\n"
                         "read -r -a COMP_WORDS <<< \"$2\"\n"
                         "[[ $2 == *' ' ]] && COMP_WORDS+=('')\n"
                         "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
                         "_wendeldag_cli wendeldag-cli \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                         "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    QProcess p;
    // After -c and the script, bash takes the next argument as $0, so the extra "bash" makes
    // kScript $1 and the line $2. Passed as arguments, neither needs quoting inside the script
    // text.
    p.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script, QStringLiteral("bash"), kScript, line});
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    // With no candidates printf still prints one blank line; skipping empty parts turns that into
    // an empty list. The order of COMPREPLY is kept.
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return out;
}

// Names in the order of the team table, which the completion must follow too, since the lists are
// compared in order.
QStringList TeamNames()
{
    QStringList names;
    for (const wd::Team& t : wd::Teams)
        names << QString::fromUtf8(t.name.data(), qsizetype(t.name.size()));
    return names;
}

} // namespace

// With -n bash parses the script without running it, so a syntax error shows here apart from any
// wrong candidates.
TEST(BashCompletion, IsValidBash)
{
    QProcess p;
    p.start(QStringLiteral("/bin/bash"), {QStringLiteral("-n"), kScript});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

TEST(BashCompletion, CompletesCommandsTeamsLayoutsAndZones)
{
    EXPECT_EQ(Complete("wendeldag-cli "), QStringList({"days", "render", "print", "ics", "stats", "diary", "sync"}));
    EXPECT_EQ(Complete("wendeldag-cli diary "), QStringList({"list", "export", "import", "team", "allowance"}));
    EXPECT_EQ(Complete("wendeldag-cli diary team g"), QStringList({"geel", "groen"}));
    EXPECT_EQ(Complete("wendeldag-cli sync "), QStringList({"setup", "calendars", "status", "forget"}));
    EXPECT_EQ(Complete("wendeldag-cli sync setup --team g"), QStringList({"geel", "groen"}));
    // The lone dash asks for options once --to has its value; --to itself stays on offer.
    EXPECT_EQ(Complete("wendeldag-cli diary list --to 2025-01-01 -"),
              QStringList({"--from", "--to", "--diary", "--help"}));
    EXPECT_EQ(Complete("wendeldag-cli r"), QStringList({"render"}));
    EXPECT_EQ(Complete("wendeldag-cli --"), QStringList({"--help", "--version"}));
    EXPECT_EQ(Complete("wendeldag-cli ics --team "), TeamNames());
    EXPECT_EQ(Complete("wendeldag-cli render --month 2025-03 --team g"), QStringList({"geel", "groen"}));
    EXPECT_EQ(Complete("wendeldag-cli print --layout "), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(Complete("wendeldag-cli print --start l"), QStringList({"landscape"}));
    EXPECT_EQ(Complete("wendeldag-cli ics --timezone Europe/Amst"), QStringList({"Europe/Amsterdam"}));
    EXPECT_EQ(Complete("wendeldag-cli ics --timezone fl"), QStringList({"floating"}));
    EXPECT_TRUE(Complete("wendeldag-cli ics --from ").isEmpty());
    EXPECT_EQ(Complete("wendeldag-cli stats --format "), QStringList({"table", "csv"}));
    EXPECT_TRUE(Complete("wendeldag-cli stats --year ").isEmpty());
    // contains compares whole entries, so a candidate that merely has a dash in it does not fail
    // this.
    EXPECT_FALSE(Complete("wendeldag-cli stats --diary ").contains("-")) << "a diary is a file, not standard output";
}

// What the completion offers after each subcommand is what the subcommand's help names.
TEST(BashCompletion, OffersEveryOptionOfEachCommandAndNoOther)
{
    // An option counts only at the start or after a blank or comma: "-h, --help" gives both, while
    // the dash inside a word such as yyyy-mm gives nothing.
    const QRegularExpression option(QStringLiteral("(?:^|[\\s,])(--?[a-z][a-z-]*)"));
    for (const char* command :
         {"render", "print", "ics", "stats", "diary list", "diary export", "diary import", "diary team",
          "diary allowance", "sync", "sync setup", "sync calendars", "sync status", "sync forget"}) {
        const CliResult help = RunCli(QString::fromLatin1(command).split(' ') + QStringList{"--help"});
        ASSERT_EQ(help.status, 0);
        QStringList named;
        for (const QString& line : QString::fromUtf8(help.out).split(QLatin1Char('\n'))) {
            // Option lines start with the option; descriptions may mention others.
            const QString head = line.trimmed().section(QLatin1String("  "), 0, 0);
            if (!head.startsWith(QLatin1Char('-')))
                continue;
            for (auto it = option.globalMatch(head); it.hasNext();)
                named << it.next().captured(1);
        }
        named.removeAll(QStringLiteral("-h"));
        named.removeAll(QStringLiteral("--help-all")); // Qt's, not the program's
        named.removeDuplicates();                      // a wrapped description may start with an option it names
        QStringList offered = Complete(QStringLiteral("wendeldag-cli %1 -").arg(command));
        // Both lists are sorted because only the set matters here. Duplicates are removed from the
        // help's list alone, so an option offered twice still fails.
        named.sort();
        offered.sort();
        EXPECT_EQ(offered, named) << command;
    }
}
