// wendeldag-cli diary list | export | import: the worker's own diary as CSV.
#include "args.h"
#include "commands.h"
#include "diary/diary_csv.h"
#include "diary/diary_store.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <string>

namespace wd::cli {

namespace {

// A failure while running: the message on standard error, exit status 1.
int Failure(const QString& message)
{
    Fail(message);
    return 1;
}

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

const QCommandLineOption& DiaryOption()
{
    static const QCommandLineOption o(QStringLiteral("diary"),
                                      QStringLiteral("een ander dagboekbestand dan het gewone (%1)")
                                          .arg(QString::fromStdString(diary::DefaultDiaryPath().string())),
                                      QStringLiteral("BESTAND"));
    return o;
}

std::filesystem::path DiaryPath(const QCommandLineParser& parser)
{
    if (parser.isSet(DiaryOption()))
        return std::filesystem::path(parser.value(DiaryOption()).toStdString());
    return diary::DefaultDiaryPath();
}

// Says what is wrong with the file once; true when the command can go on reading.
bool Readable(const diary::DiaryStore& store)
{
    if (!store.Problem().empty())
        std::fprintf(stderr, "wendeldag-cli: %s\n", store.Problem().c_str());
    return store.State() != diary::DiaryState::Unusable;
}

bool WriteStdout(const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

int List(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Schrijft de notities van het dagboek als CSV naar de standaarduitvoer:\n%1")
                                         .arg(QString::fromUtf8(diary::kDiaryCsvHeader.data(),
                                                                qsizetype(diary::kDiaryCsvHeader.size()))));
    parser.addHelpOption();
    const QCommandLineOption fromOpt(QStringLiteral("from"), QStringLiteral("eerste datum, JJJJ-MM-DD"), QStringLiteral("VAN"));
    const QCommandLineOption toOpt(QStringLiteral("to"), QStringLiteral("laatste datum, JJJJ-MM-DD"), QStringLiteral("TOT"));
    parser.addOptions({fromOpt, toOpt, DiaryOption()});
    if (auto done = ParseOptions(parser, args))
        return *done;
    Date from = kFirstDate, to = kLastDate;
    for (auto [opt, date] : {std::pair{&fromOpt, &from}, std::pair{&toOpt, &to}}) {
        if (!parser.isSet(*opt))
            continue;
        const auto d = ParseDate(parser.value(*opt));
        if (!d)
            return Fail(QStringLiteral("ongeldige datum '%1' (verwacht JJJJ-MM-DD tussen 0001-01-01 en 9999-12-31)")
                            .arg(parser.value(*opt)));
        *date = *d;
    }
    if (from > to)
        return Fail(QStringLiteral("--from (%1) ligt na --to (%2)").arg(parser.value(fromOpt), parser.value(toOpt)));
    diary::DiaryStore store(DiaryPath(parser));
    if (!Readable(store))
        return 1;
    if (!WriteStdout(diary::DiaryCsv(store.Entries(from, to))))
        return Failure(QStringLiteral("schrijven naar de standaarduitvoer mislukt"));
    return 0;
}

int Export(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Schrijft het hele dagboek als CSV-bestand, dat diary import weer inleest."));
    parser.addHelpOption();
    const QCommandLineOption outOpt({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("het CSV-bestand (- voor de standaarduitvoer)"), QStringLiteral("BESTAND"));
    parser.addOptions({outOpt, DiaryOption()});
    if (auto done = ParseOptions(parser, args))
        return *done;
    if (!parser.isSet(outOpt) || parser.value(outOpt).isEmpty())
        return Fail(QStringLiteral("diary export verwacht -o BESTAND"));
    diary::DiaryStore store(DiaryPath(parser));
    if (!Readable(store))
        return 1;
    const std::string text = diary::DiaryCsv(store.Entries(kFirstDate, kLastDate));
    const QString path = parser.value(outOpt);
    if (path == QLatin1String("-"))
        return WriteStdout(text) ? 0 : Failure(QStringLiteral("schrijven naar de standaarduitvoer mislukt"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure(QStringLiteral("kan '%1' niet schrijven: %2").arg(path, file.errorString()));
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        return Failure(QStringLiteral("kan '%1' niet schrijven: %2").arg(path, file.errorString()));
    return 0;
}

int Import(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Leest notities uit een CSV-bestand van diary export in het dagboek: alles of niets.\n"
        "Notities die het dagboek al heeft, worden niet nog eens toegevoegd."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("BESTAND"), QStringLiteral("het CSV-bestand (- voor de standaardinvoer)"));
    parser.addOption(DiaryOption());
    if (!parser.parse(args))
        return Fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QStringList pos = parser.positionalArguments();
    if (pos.size() != 1)
        return Fail(QStringLiteral("diary import verwacht precies één CSV-bestand"));

    QFile in;
    const QString path = pos[0];
    const bool fromStdin = path == QLatin1String("-");
    const bool opened = fromStdin ? in.open(stdin, QIODevice::ReadOnly) : (in.setFileName(path), in.open(QIODevice::ReadOnly));
    if (!opened)
        return Failure(QStringLiteral("kan '%1' niet lezen: %2").arg(path, in.errorString()));
    // A diary of a lifetime is a few megabytes; far larger is not an export of ours.
    constexpr qint64 kMaxBytes = 256 << 20;
    const QByteArray bytes = in.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        return Failure(QStringLiteral("'%1' is groter dan 256 MiB; dat is geen dagboekexport").arg(path));
    const auto parsed = diary::ParseDiaryCsv(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!parsed.error.empty())
        return Failure(QStringLiteral("%1, %2; er is niets ingelezen").arg(path, FromUtf8(parsed.error)));

    diary::DiaryStore store(DiaryPath(parser));
    if (store.State() == diary::DiaryState::ReadOnly || store.State() == diary::DiaryState::Unusable)
        return Failure(FromUtf8(store.Problem()) + QStringLiteral(" Er is niets ingelezen."));
    const auto result = store.Import(parsed.entries);
    if (result.error)
        return Failure(FromUtf8(*result.error) + QStringLiteral(" Er is niets ingelezen."));
    std::printf("%zu notities ingelezen, %zu stonden al in het dagboek.\n", result.added, result.alreadyThere);
    return 0;
}

} // namespace

int Diary(const QStringList& args)
{
    const QString sub = args.value(1);
    const QStringList rest = args.mid(1); // the sub-subcommand names itself in the help
    if (sub == QLatin1String("list"))
        return List(rest);
    if (sub == QLatin1String("export"))
        return Export(rest);
    if (sub == QLatin1String("import"))
        return Import(rest);
    if (sub.isEmpty() || sub == QLatin1String("--help") || sub == QLatin1String("-h")) {
        std::fputs("Gebruik: wendeldag-cli diary list|export|import [OPTIES]\n"
                   "  list [--from VAN] [--to TOT]   notities als CSV naar de standaarduitvoer\n"
                   "  export -o BESTAND              het hele dagboek als CSV-bestand\n"
                   "  import BESTAND                 notities uit een CSV-bestand (alles of niets)\n"
                   "  --diary BESTAND                een ander dagboekbestand\n",
                   sub.isEmpty() ? stderr : stdout);
        return sub.isEmpty() ? 2 : 0;
    }
    return Fail(QStringLiteral("onbekende opdracht 'diary %1' (list, export of import)").arg(sub));
}

} // namespace wd::cli
