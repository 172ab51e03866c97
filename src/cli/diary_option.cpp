/*
 * Lets a subcommand find the diary file, judge whether it can be used and take the worker's own
 * team and entries from it. The option helpers run before the command line is parsed; MineOrTeam
 * then settles whose shifts are meant, and ReadMyDiary opens the store and stops at the first
 * obstacle with a single message. Nothing is kept between calls: the parsed command line goes in,
 * and a path, a verdict or a self-contained MyDiary comes out.
 */
#include "diary_option.h"

#include "diary/diary_store.h"

namespace wd::cli {

void AddDiary(CommandLine& cl)
{
    cl.Add({QStringLiteral("diary"), QStringLiteral("BESTAND"),
            QStringLiteral("een ander dagboekbestand dan het gewone (%1)")
                .arg(QString::fromStdString(diary::DefaultDiaryPath().string()))});
}

std::filesystem::path DiaryPath(const CommandLine& cl)
{
    if (cl.IsSet(QStringLiteral("diary")))
        return std::filesystem::path(cl.Value(QStringLiteral("diary")).toStdString());
    return diary::DefaultDiaryPath();
}

// A problem text alone does not stop the command: it becomes a warning, and only the Unusable
// state gives false. An absent diary therefore counts as readable.
bool Readable(const diary::DiaryStore& store)
{
    if (!store.Problem().empty())
        Warn(QString::fromStdString(store.Problem()));
    return store.State() != diary::DiaryState::Unusable;
}

void AddTeamOrMine(CommandLine& cl)
{
    cl.Add({QStringLiteral("team"), QStringLiteral("PLOEG"),
            QStringLiteral("de ploeg: %1").arg(TeamNames(QStringLiteral(" of ")))});
    cl.Add({QStringLiteral("mine"), QString(),
            QStringLiteral("de eigen diensten: de ploeg die in het dagboek bij \"Mijn ploeg\" gekozen is, met "
                           "de dagboekregels verwerkt (in plaats van --team)")});
    AddDiary(cl);
}

bool MineOrTeam(const CommandLine& cl)
{
    const bool mine = cl.IsSet(QStringLiteral("mine"));
    const bool team = cl.IsSet(QStringLiteral("team"));
    if (mine && team) {
        BadArguments(QStringLiteral("%1 neemt --team PLOEG of --mine, niet allebei").arg(cl.Command()));
        return false;
    }
    if (!mine && !team) {
        BadArguments(QStringLiteral("%1 mist --team PLOEG of --mine (zie wendeldag-cli %1 --help)").arg(cl.Command()));
        return false;
    }
    return true;
}

std::optional<MyDiary> ReadMyDiary(const CommandLine& cl, Date from, Date to)
{
    const std::filesystem::path path = DiaryPath(cl);
    const QString shown = Quoted(QString::fromStdString(path.string()));
    const QString choose
        = QStringLiteral("kies je ploeg in het dagvenster bij \"Mijn ploeg\" of met wendeldag-cli diary team PLOEG");
    if (path.empty()) {
        Failed(QStringLiteral("er is geen dagboek te vinden (HOME is niet bekend); geef --diary BESTAND"));
        return std::nullopt;
    }
    diary::DiaryStore store(path);
    // The state is settled before the team is asked for, so a missing file is not reported as a
    // diary without a team.
    if (store.State() == diary::DiaryState::Absent) {
        Failed(QStringLiteral("er is nog geen dagboek (%1); %2").arg(shown, choose));
        return std::nullopt;
    }
    if (store.State() == diary::DiaryState::Unusable) {
        Failed(QString::fromStdString(store.Problem()));
        return std::nullopt;
    }
    const std::optional<Team> team = store.MyTeam();
    if (!team) {
        Failed(QStringLiteral("het dagboek %1 noemt geen eigen ploeg; %2").arg(shown, choose));
        return std::nullopt;
    }
    if (!store.Problem().empty()) // read-only: the figures are still right
        Warn(QString::fromStdString(store.Problem()));
    // Entries and removals are cut to from..to; team and allowance belong to no period. The store
    // ends with this function, so the result carries its own vectors.
    return MyDiary{*team, store.Entries(from, to), store.LeaveAllowance(), store.Removals(from, to)};
}

} // namespace wd::cli
