// wendeldag-cli as a well-kept command-line tool: version, Dutch help per subcommand, Dutch
// errors, exit statuses, escaped echoes and the warning for an odd sheet size.
#include "support/run_cli.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CliConventions, VersionAndHelpOfEverySubcommand)
{
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // The anchor at the start and the newline in the pattern hold the output to a form such as
    // 'wendeldag-cli 1.2.3' with its line end, so a stray word before it fails.
    EXPECT_TRUE(QString::fromUtf8(version.out).contains(QRegularExpression("^wendeldag-cli \\d+\\.\\d+\\.\\d+\\n$")))
        << version.out.constData();

    const CliResult top = RunCli({"--help"});
    EXPECT_TRUE(top.out.contains("Afsluitstatus: 0 gelukt, 1 mislukt"));
    EXPECT_TRUE(top.out.contains("-o - "));

    struct Case {
        const char* command;
        const char* usage;
        QList<const char*> options;
    };
    // The usage text ends in a newline and must start the output, so an extra word on that line
    // fails too. The options are only searched for, wherever they stand.
    const QList<Case> cases = {
        {"days", "Gebruik: wendeldag-cli days VAN TOT\n", {}},
        {"render",
         "Gebruik: wendeldag-cli render [opties]\n",
         {"--month JJJJ-MM", "--size BxH", "--team PLOEG", "-o, --output BESTAND"}},
        {"print",
         "Gebruik: wendeldag-cli print [opties]\n",
         {"--layout N", "--month JJJJ-MM", "--team PLOEG", "--mono", "--start STAND", "--resolution DPI",
          "-o, --output BESTAND"}},
        {"ics",
         "Gebruik: wendeldag-cli ics [opties]\n",
         {"--team PLOEG", "--from VAN", "--to TOT", "-o, --output BESTAND"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        for (const char* help : {"--help", "-h"}) {
            const CliResult r = RunCli({c.command, help});
            EXPECT_EQ(r.status, 0);
            // Help that was asked for is normal output: it goes to standard output, where it can
            // be piped, and leaves standard error empty.
            EXPECT_TRUE(r.err.isEmpty());
            EXPECT_TRUE(r.out.startsWith(c.usage)) << r.out.constData();
            for (const char* o : c.options)
                EXPECT_TRUE(r.out.contains(o)) << o;
            EXPECT_TRUE(r.out.contains("\nOpties:\n"));
            EXPECT_TRUE(r.out.contains("  -h, --help"));
            EXPECT_TRUE(r.out.contains("Afsluitstatus: 0 gelukt"));
            // Qt's English boilerplate and its option that does nothing.
            for (const char* english : {"Usage:", "Options:", "Arguments:", "Displays", "--help-all"})
                EXPECT_FALSE(r.out.contains(english)) << english;
            // Decoding first makes the limit count characters, not bytes: an accented letter takes
            // two bytes in UTF-8 but one column. Lines of at most 79 fit a terminal of 80 columns.
            for (const QByteArray& line : r.out.split('\n'))
                EXPECT_LE(QString::fromUtf8(line).size(), 79) << line.constData();
        }
        // Leaving --help-all out of the help is not enough; using it must be refused as a bad
        // argument.
        const CliResult all = RunCli({c.command, "--help-all"});
        EXPECT_EQ(all.status, 2);
    }
}

// Each refusal is one Dutch line naming what was wrong, with control characters escaped.
TEST(CliConventions, BadArgumentsGiveOneDutchLineAndStatusTwo)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("x");
    struct Case {
        QStringList args;
        QByteArray message;
    };
    // Where a case gives -o, the missing output file can't be what is refused; the bare render
    // case tests that refusal by itself. For --bogus=1 the message leaves out the value, and '--'
    // makes -q a loose argument instead of an option. The escape character comes back as the two
    // characters \e, so the echo of a bad value can't colour the terminal's text.
    const QList<Case> cases = {
        {{"render", "--bogus", "-o", out}, "onbekende optie '--bogus' (zie wendeldag-cli render --help)"},
        {{"render", "--bogus=1", "-o", out}, "onbekende optie '--bogus' (zie wendeldag-cli render --help)"},
        {{"print", "-x", "-o", out}, "onbekende optie '-x' (zie wendeldag-cli print --help)"},
        {{"print", "--layout"}, "--layout verwacht een waarde (N) (zie wendeldag-cli print --help)"},
        {{"print", "--mono=ja", "-o", out}, "--mono neemt geen waarde (zie wendeldag-cli print --help)"},
        {{"print", "--layout", " 3", "-o", out}, "ongeldige waarde ' 3' voor --layout (een geheel getal van 1 t/m 7)"},
        {{"print", "--layout", "+3", "-o", out}, "ongeldige waarde '+3' voor --layout (een geheel getal van 1 t/m 7)"},
        {{"print", "--resolution", "0300", "-o", out},
         "ongeldige waarde '0300' voor --resolution (een geheel getal van 72 t/m 2400)"},
        {{"render", "--team", "ro\x1b[31mod", "-o", out},
         "onbekende ploeg 'ro\\e[31mod' (rood, wit, geel, groen of blauw)"},
        {{"render", "--month", "2024-03\n", "-o", out}, "ongeldige maand '2024-03\\n' (verwacht JJJJ-MM)"},
        {{"render"}, "geef het uitvoerbestand op met -o BESTAND (of -o - voor de standaarduitvoer)"},
        {{"bogus\t"}, "onbekende opdracht 'bogus\\t' (zie wendeldag-cli --help)"},
        {{"render", "x\x1b", "-o", out}, "render verwacht geen losse argumenten: 'x\\e'"},
        {{"diary", "list", "q"}, "diary list verwacht geen losse argumenten: 'q'"},
        {{"sync", "status", "--", "-q"}, "sync status verwacht geen losse argumenten: '-q'"},
        {{"ics", "--team", "rood", "--from", "2024-01-01", "-o", out}, "ics mist --to (zie wendeldag-cli ics --help)"},
        {{"stats", "--team", "rood", "--to", "2024-01-01"}, "stats mist --from (zie wendeldag-cli stats --help)"},
        {{"sync", "calendars", "--server", "http://127.0.0.1:1"},
         "sync calendars mist --user (zie wendeldag-cli sync calendars --help)"},
        {{"sync", "calendars", "--server", "ftp://a", "--user", "b"},
         "'ftp://a' is geen adres van een server (https://...)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.status, 2);
        // Comparing the whole of standard error proves there is one line and nothing after it;
        // escaping the newline in the month '2024-03\n' is what keeps its message on one line.
        EXPECT_EQ(r.err, "wendeldag-cli: " + c.message + "\n");
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Checked after the loop, so it covers every case: an output file named in refused arguments
    // must not be made, not even empty.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(CliConventions, SizeFarFromTheSheetsProportionIsWarnedAbout)
{
    QTemporaryDir dir;
    // The sheet's proportion is 222 / 150 = 1.48. 700x600 gives 1.17 and is warned about, 800x600
    // below gives 1.33 and is not, so the lower limit lies between them.
    for (const char* size : {"421x2160", "700x600", "1000x1000"}) {
        const CliResult r = RunCli({"render", "--size", size, "-o", dir.filePath("x.png")});
        // An odd size is a warning, not a refusal: the command still ends with status 0.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err,
                  QByteArray("wendeldag-cli: waarschuwing: ") + size
                      + " is veel smaller dan de verhouding 222:150 van het blad; de teksten kunnen over "
                        "elkaar vallen\n");
    }
    // 2400x600 gives 4.0 and is warned about, while 1800x600 below gives 3.0 and stays silent, so
    // the wide side has far more room than the narrow one.
    for (const char* size : {"2400x600", "16384x100"}) {
        const CliResult r = RunCli({"render", "--size", size, "-o", dir.filePath("x.png")});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err,
                  QByteArray("wendeldag-cli: waarschuwing: ") + size
                      + " is veel breder dan de verhouding 222:150 van het blad; de teksten blijven klein\n");
    }
    for (const char* size : {"888x600", "1920x1080", "3840x2160", "800x600", "1800x600", "222x150"}) {
        const CliResult r = RunCli({"render", "--size", size, "-o", dir.filePath("x.png")});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.err.isEmpty()) << size << ": " << r.err.constData();
    }
}

} // namespace
