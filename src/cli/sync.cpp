// wendeldag-cli sync: keeps a calendar on the user's own CalDAV server equal to the worker's own
// shifts (or a team's): set up once, then every run writes only what changed.
#include "cli_args/command_line.h"
#include "commands.h"
#include "diary_option.h"
#include "qt_text/qt_text.h"
#include "rules/date_text.h"
#include "sync/discovery.h"
#include "sync/secret.h"
#include "sync/settings.h"
#include "sync/syncer.h"
#include "window_rules/today.h"
#include "zone_option.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <variant>

namespace wd::cli {

namespace {

using namespace std::chrono;

QString Text(const std::filesystem::path& p)
{
    return QString::fromStdString(p.string());
}

void AddPasswordFile(CommandLine& cl)
{
    cl.Add({QStringLiteral("password-file"), QStringLiteral("BESTAND"),
            QStringLiteral("lees het wachtwoord uit de eerste regel van dit bestand, dat alleen voor jou leesbaar "
                           "moet zijn (modus 0600); anders uit de sleutelbos, of het wordt gevraagd")});
}

// The range and the default named in this help repeat the numbers in TakeTimeout, so the two must
// change together.
void AddTimeout(CommandLine& cl)
{
    cl.Add({QStringLiteral("timeout"), QStringLiteral("SECONDEN"),
            QStringLiteral("hoe lang op een antwoord van de server wordt gewacht (1 t/m 600, standaard 30)")});
}

// The first line of a file only its owner can read; nullopt after the message.
std::optional<QString> PasswordFromFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Failed(QStringLiteral("kan het wachtwoordbestand %1 niet lezen").arg(Quoted(path)));
        return std::nullopt;
    }
    struct stat st { };
    // Looks at the opened descriptor and not at the path again, so the file that is checked is the
    // file that is read, even if the name is pointed elsewhere in between. The mask 077 covers the
    // rights of group and others: mode 0600 or 0400 gives 0 and passes, 0640 gives 040 and is
    // refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        Failed(QStringLiteral("het wachtwoordbestand %1 moet een gewoon bestand van jou zijn dat alleen jij kunt "
                              "lezen (chmod 600)")
                   .arg(Quoted(path)));
        return std::nullopt;
    }
    QByteArray bytes;
    char buf[4096];
    ssize_t n;
    while (bytes.size() < 65536 && (n = ::read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, n);
    ::close(fd);
    // Without a newline the whole content is the password. A file with "geheim\r\n" is cut to
    // "geheim\r" here and to "geheim" by the next step; blanks are kept.
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (bytes.isEmpty()) {
        Failed(QStringLiteral("het wachtwoordbestand %1 is leeg").arg(Quoted(path)));
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

// Asks on the terminal without echo; nullopt when there is no terminal.
std::optional<QString> PasswordFromPrompt(const QString& user, const QString& host)
{
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    // Goes to stderr, so the question does not end up in the calendar list when stdout is sent to
    // a file or a pipe.
    std::fprintf(stderr, "Wachtwoord voor %s op %s: ", user.toLocal8Bit().constData(), host.toLocal8Bit().constData());
    std::fflush(stderr);
    termios old{};
    const bool term = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (term) {
        // The change is made in a copy, so that old can be put back exactly as it was. TCSAFLUSH
        // also drops input typed before the prompt, which would otherwise become part of the
        // password.
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c;
    // Reads byte by byte up to the newline, the end of the input or an error, and stops at 64 KiB.
    // A bare Enter gives an empty password, which is still a value and not nullopt.
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n' && line.size() < 65536)
        line.append(c);
    if (term)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fputc('\n', stderr);
    return QString::fromUtf8(line);
}

// The password for a run: --password-file, else the secret store, else the prompt.
std::optional<QString> Password(const CommandLine& cl, const QString& user, const QString& host, const QString& key)
{
    // When the option is given, its file decides: if it cannot be used, the run ends with that
    // message and neither the store nor the prompt is tried.
    if (cl.IsSet(QStringLiteral("password-file")))
        return PasswordFromFile(cl.Value(QStringLiteral("password-file")));
    QString problem;
    // An empty key skips the store; Discover passes one, since setup and calendars work without
    // saved settings. The store's problem is kept back until the prompt has been tried: with a
    // typed password it becomes a warning, without a terminal it becomes the reason for the
    // failure.
    if (!key.isEmpty()) {
        const sync::Secret s = sync::ReadSecret(key);
        if (s.state == sync::SecretState::Found)
            return s.password;
        problem = s.problem;
    }
    if (const auto typed = PasswordFromPrompt(user, host)) {
        if (!problem.isEmpty())
            Warn(problem);
        return typed;
    }
    if (!problem.isEmpty())
        Failed(problem + QStringLiteral("; geef --password-file BESTAND of start vanaf een terminal"));
    else
        Failed(QStringLiteral("er is geen wachtwoord: geef --password-file BESTAND of start vanaf een terminal"));
    return std::nullopt;
}

std::optional<int> TakeTimeout(const CommandLine& cl)
{
    return TakeInteger(cl, QStringLiteral("timeout"), 1, 600, 30);
}

// An empty result means that no pin was given, which differs from nullopt, the refusal after the
// message.
std::optional<QByteArray> TakePin(const CommandLine& cl)
{
    if (!cl.IsSet(QStringLiteral("pin")))
        return QByteArray();
    // Brings several spellings to one form: "SHA256:AB:CD..." becomes "sha256abcd..." and then
    // "abcd...". The prefix cannot be mistaken for digits, because s and h are not hexadecimal.
    QByteArray hex = cl.Value(QStringLiteral("pin")).toLatin1().toLower();
    hex.replace(':', "");
    if (hex.startsWith("sha256"))
        hex = hex.mid(6);
    const bool ok = hex.size() == 64
        && std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!ok) {
        BadArguments(QStringLiteral("--pin verwacht de SHA-256-vingerafdruk van het certificaat: 64 hexadecimale "
                                    "tekens, eventueel met dubbele punten"));
        return std::nullopt;
    }
    return hex;
}

// Runs an event loop until the job sends Finished, which lets network work go on behind a call
// that looks synchronous. The signal must still be to come when this is called: one sent earlier
// is missed, and the loop would not end.
template <typename Job> void Wait(Job& job)
{
    QEventLoop loop;
    QObject::connect(&job, &Job::Finished, &loop, &QEventLoop::quit);
    loop.exec();
}

// printf may leave text in stdout's buffer, so a write error such as a full disk can show up as
// late as this flush; ending a subcommand through here turns it into the exit status.
int Flushed()
{
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

// The settings of a diary; nullopt after the message (not set up, or unreadable).
std::optional<sync::SyncSettings> Settings(const CommandLine& cl, std::filesystem::path* where)
{
    const std::filesystem::path diary = DiaryPath(cl);
    if (diary.empty()) {
        Failed(QStringLiteral("er is geen dagboek te vinden (HOME is niet bekend); geef --diary BESTAND"));
        return std::nullopt;
    }
    *where = sync::SettingsPath(diary);
    // The path has been handed to the caller before this, so Run saves to, and Forget removes, the
    // same file that is loaded here.
    const sync::LoadedSettings loaded = sync::LoadSettings(*where);
    if (loaded.state == sync::SettingsState::Absent) {
        Failed(QStringLiteral("de synchronisatie is nog niet ingesteld; begin met wendeldag-cli sync setup (zie "
                              "wendeldag-cli sync setup --help)"));
        return std::nullopt;
    }
    if (loaded.state == sync::SettingsState::Unusable) {
        Failed(loaded.problem);
        return std::nullopt;
    }
    return loaded.settings;
}

// --server of setup and calendars: an http or https address with a host; nullopt after the message.
std::optional<QUrl> TakeServer(const CommandLine& cl)
{
    const QString given = cl.Value(QStringLiteral("server"));
    // fromUserInput completes what was typed: a bare host name gets http, so it is accepted and
    // WarnIfPlain speaks up later, while an absolute path such as /srv/dav becomes a file address
    // and fails the scheme test.
    const QUrl server = QUrl::fromUserInput(given);
    if (!server.isValid() || (server.scheme() != u"https" && server.scheme() != u"http") || server.host().isEmpty()) {
        BadArguments(QStringLiteral("%1 is geen adres van een server (https://...)").arg(Quoted(given)));
        return std::nullopt;
    }
    return server;
}

// Said before the password goes to a server the user named.
void WarnIfPlain(const QUrl& server)
{
    if (server.scheme() == u"http")
        Warn(QStringLiteral("zonder https gaan wachtwoord en diensten leesbaar over het netwerk"));
}

// --server, --user, --pin and --timeout of setup and calendars, checked: the account to look the
// calendars up with, without its password yet; nullopt after the message.
std::optional<sync::Account> TakeAccount(const CommandLine& cl)
{
    const auto pin = TakePin(cl);
    if (!pin)
        return std::nullopt;
    const auto timeout = TakeTimeout(cl);
    if (!timeout)
        return std::nullopt;
    const auto server = TakeServer(cl);
    if (!server)
        return std::nullopt;
    // The password stays empty until Discover fills it in, and the timeout goes from seconds to
    // milliseconds: the default 30 becomes 30000.
    return sync::Account{*server, cl.Value(QStringLiteral("user")), QString(), *pin, *timeout * 1000};
}

// The user's calendars looked up on the server, after the warning for plain http and with the
// password asked for (kept in `account`); or the exit status after the message.
std::variant<int, std::unique_ptr<sync::Discovery>> Discover(const CommandLine& cl, sync::Account& account)
{
    WarnIfPlain(account.url);
    const auto password = Password(cl, account.user, account.url.host(), QString());
    if (!password)
        return kExitFailure;
    // Must be set before the Discovery is built from the account, and it stays there for Setup,
    // which stores it once the calendar is known.
    account.password = *password;
    auto discovery = std::make_unique<sync::Discovery>(account);
    discovery->Start();
    Wait(*discovery);
    if (!discovery->Error().isEmpty())
        return Failed(discovery->Error());
    return discovery;
}

// Checks the options before the server is contacted, then finds or makes the calendar, and writes
// the password and the settings last. A wrong option, a failed lookup or an unknown calendar
// therefore leaves earlier settings as they were.
int Setup(const QStringList& args)
{
    CommandLine cl(QStringLiteral("sync setup"), QStringLiteral("--server ADRES --user NAAM [opties]"),
                   QStringLiteral("Stelt de synchronisatie met een CalDAV-agenda in (Nextcloud, Radicale, de agenda "
                                  "van een mailprovider ...). Zoekt de agenda's van de gebruiker op de server; zonder "
                                  "--calendar wordt de agenda \"Wendeldag\" gebruikt, en gemaakt als die er nog niet "
                                  "is. Het wachtwoord gaat naar de sleutelbos van de computer. De instellingen komen "
                                  "naast het dagboek."));
    cl.Add({QStringLiteral("server"), QStringLiteral("ADRES"),
            QStringLiteral("het adres van de server, zoals https://cloud.example.nl/remote.php/dav")});
    cl.Add({QStringLiteral("user"), QStringLiteral("NAAM"), QStringLiteral("de gebruikersnaam op de server")});
    cl.Add({QStringLiteral("calendar"), QStringLiteral("URL"),
            QStringLiteral("het adres van een bestaande agenda (zie sync calendars) in plaats van \"Wendeldag\"")});
    AddTeamOrMine(cl);
    cl.Add({QStringLiteral("months-back"), QStringLiteral("N"),
            QStringLiteral("hele maanden voor de huidige maand (0 t/m %1, standaard %2)")
                .arg(sync::kMaxSyncMonths)
                .arg(sync::kDefaultMonthsBack)});
    cl.Add({QStringLiteral("months-ahead"), QStringLiteral("N"),
            QStringLiteral("hele maanden na de huidige maand (0 t/m %1, standaard %2)")
                .arg(sync::kMaxSyncMonths)
                .arg(sync::kDefaultMonthsAhead)});
    AddShiftTimes(cl, QStringLiteral("begin- en eindtijden, als bij ics"));
    AddZone(cl, QStringLiteral("de tijdzone, als bij ics (standaard %1)").arg(ToQString(kDefaultZone)));
    AddAlarm(cl);
    cl.Add({QStringLiteral("pin"), QStringLiteral("SHA256"),
            QStringLiteral("vertrouw het certificaat met deze SHA-256-vingerafdruk, ook als het zelf ondertekend "
                           "is")});
    AddPasswordFile(cl);
    AddTimeout(cl);
    if (const auto done = cl.Parse(args))
        return *done;
    if (const auto bad = NoOperands(cl))
        return *bad;
    if (const auto missing = MissingOption(cl, {"server", "user"}))
        return *missing;
    if (!MineOrTeam(cl))
        return kExitBadArguments;
    const auto team = TakeTeam(cl);
    if (team.refused)
        return kExitBadArguments;
    const auto back = TakeInteger(cl, QStringLiteral("months-back"), 0, sync::kMaxSyncMonths, sync::kDefaultMonthsBack);
    if (!back)
        return kExitBadArguments;
    const auto ahead
        = TakeInteger(cl, QStringLiteral("months-ahead"), 0, sync::kMaxSyncMonths, sync::kDefaultMonthsAhead);
    if (!ahead)
        return kExitBadArguments;
    // The parsed times are thrown away: this call is for the check and its message, and the text
    // itself is what goes into the settings.
    if (!TakeShiftTimes(cl))
        return kExitBadArguments;
    // Here too the result is dropped, so one year is enough to find out whether the zone name is
    // known. "floating" passes as well, since it is not a refusal.
    if (TakeZone(cl, 2000, 2000).refused)
        return kExitBadArguments;
    const auto alarm = TakeAlarm(cl);
    if (alarm.refused)
        return kExitBadArguments;
    auto account = TakeAccount(cl);
    if (!account)
        return kExitBadArguments;
    const QUrl& server = account->url;
    QUrl calendar;
    if (cl.IsSet(QStringLiteral("calendar"))) {
        // A path such as /dav/werk/ takes over the scheme and host of the server. A full address
        // keeps its own host, which must equal the server's, because the calendar is looked for in
        // that server's list.
        calendar = server.resolved(QUrl(cl.Value(QStringLiteral("calendar"))));
        if (!calendar.isValid() || calendar.host() != server.host())
            return BadArguments(QStringLiteral("--calendar %1 ligt niet op de server %2")
                                    .arg(Quoted(cl.Value(QStringLiteral("calendar"))), server.host()));
    }
    const std::filesystem::path diary = DiaryPath(cl);
    if (diary.empty())
        return Failed(QStringLiteral("er is geen dagboek te vinden (HOME is niet bekend); geef --diary BESTAND"));

    sync::SyncSettings s;
    s.server = server.toString();
    s.user = cl.Value(QStringLiteral("user"));
    if (team.value)
        s.team = ToQString(team.value->name);
    s.monthsBack = *back;
    s.monthsAhead = *ahead;
    s.times = cl.Value(QStringLiteral("times"));
    if (cl.IsSet(QStringLiteral("timezone")))
        s.zone = cl.Value(QStringLiteral("timezone"));
    // nullopt stands for no reminder at all, 0 for one at the start of the shift.
    s.alarm = alarm.value ? std::optional<int>(int(alarm.value->count())) : std::nullopt;
    s.pin = account->pin;
    auto found = Discover(cl, *account);
    if (const int* status = std::get_if<int>(&found))
        return *status;
    sync::Discovery& discovery = *std::get<std::unique_ptr<sync::Discovery>>(found);
    // A default QUrl is not valid, so this is true just when --calendar was given and passed the
    // check above.
    if (calendar.isValid()) {
        const auto& list = discovery.Calendars();
        // Compares decoded paths without one trailing slash: "/dav/werk" and "/dav/werk/" both
        // come down to "/dav/werk", and "%20" equals a blank.
        const auto same = [&](const sync::CalendarInfo& c) {
            return c.url.path(QUrl::FullyDecoded).chopped(c.url.path().endsWith('/') ? 1 : 0)
                == calendar.path(QUrl::FullyDecoded).chopped(calendar.path().endsWith('/') ? 1 : 0);
        };
        const auto it = std::find_if(list.begin(), list.end(), same);
        if (it == list.end())
            return Failed(QStringLiteral("%1 is geen agenda van %2 (zie wendeldag-cli sync calendars)")
                              .arg(calendar.toString(), s.user));
        s.collection = it->url.toString();
    } else {
        // Takes the first calendar with exactly this name that holds events; the isEmpty test
        // keeps a second one from replacing it. One with the name but without events is passed
        // over, and if nothing else fits a new one is made.
        for (const sync::CalendarInfo& c : discovery.Calendars())
            if (c.name == u"Wendeldag" && c.events && s.collection.isEmpty())
                s.collection = c.url.toString();
        if (s.collection.isEmpty()) {
            discovery.MakeCalendar();
            Wait(discovery);
            if (!discovery.Error().isEmpty())
                return Failed(QStringLiteral("kan de agenda \"Wendeldag\" niet maken: %1").arg(discovery.Error()));
            s.collection = discovery.Made().toString();
        }
    }
    // The key is derived from s, so this has to come after the fields are filled in; Run and
    // Forget derive it from the loaded settings. A store that fails gives no more than a warning,
    // because a later run can still use --password-file or the prompt.
    const sync::Secret stored = sync::WriteSecret(sync::SecretKey(s), account->password);
    if (stored.state != sync::SecretState::Found)
        Warn(stored.problem);
    if (const auto why = sync::SaveSettings(sync::SettingsPath(diary), s))
        return Failed(*why);
    std::printf("De synchronisatie is ingesteld met de agenda %s.\nStart haar met: wendeldag-cli sync\n",
                s.collection.toUtf8().constData());
    return Flushed();
}

int Calendars(const QStringList& args)
{
    CommandLine cl(QStringLiteral("sync calendars"), QStringLiteral("--server ADRES --user NAAM [opties]"),
                   QStringLiteral("Toont de agenda's van de gebruiker op de server: adres en naam, een per regel."));
    cl.Add({QStringLiteral("server"), QStringLiteral("ADRES"), QStringLiteral("het adres van de server")});
    cl.Add({QStringLiteral("user"), QStringLiteral("NAAM"), QStringLiteral("de gebruikersnaam op de server")});
    cl.Add({QStringLiteral("pin"), QStringLiteral("SHA256"),
            QStringLiteral("vertrouw het certificaat met deze SHA-256-vingerafdruk")});
    AddPasswordFile(cl);
    AddTimeout(cl);
    if (const auto done = cl.Parse(args))
        return *done;
    if (const auto bad = NoOperands(cl))
        return *bad;
    if (const auto missing = MissingOption(cl, {"server", "user"}))
        return *missing;
    auto account = TakeAccount(cl);
    if (!account)
        return kExitBadArguments;
    const auto found = Discover(cl, *account);
    if (const int* status = std::get_if<int>(&found))
        return *status;
    // The address comes first and a tab follows, so a script can cut it off and pass it to
    // --calendar. The temporary QByteArrays behind constData() live until the end of the
    // statement, long enough for printf.
    for (const sync::CalendarInfo& c : std::get<std::unique_ptr<sync::Discovery>>(found)->Calendars())
        std::printf("%s\t%s%s\n", c.url.toString().toUtf8().constData(), c.name.toUtf8().constData(),
                    c.events ? "" : " (geen afspraken)");
    return Flushed();
}

// The settings that status and forget act on, and the file that holds them.
struct SavedSync {
    sync::SyncSettings settings;
    std::filesystem::path where;
};

// The call of a subcommand that takes nothing but --diary and acts on the saved settings: those
// settings, or the exit status to end with (help shown, a wrong call, nothing set up or readable).
std::variant<int, SavedSync> SavedSyncFor(const QString& command, const QString& about, const QStringList& args)
{
    CommandLine cl(command, QStringLiteral("[opties]"), about);
    AddDiary(cl);
    if (const auto done = cl.Parse(args))
        return *done;
    if (const auto bad = NoOperands(cl))
        return *bad;
    SavedSync saved;
    const auto s = Settings(cl, &saved.where);
    if (!s)
        return kExitFailure;
    saved.settings = *s;
    return saved;
}

int Status(const QStringList& args)
{
    const auto call
        = SavedSyncFor(QStringLiteral("sync status"),
                       QStringLiteral("Toont de instellingen van de synchronisatie en hoe de laatste afliep."), args);
    if (const int* status = std::get_if<int>(&call))
        return *status;
    const sync::SyncSettings& s = std::get<SavedSync>(call).settings;
    std::printf("agenda: %s\ngebruiker: %s\ninhoud: %s\nperiode: %d maand(en) terug, %d vooruit\n",
                s.collection.toUtf8().constData(), s.user.toUtf8().constData(),
                sync::CalendarName(s).toUtf8().constData(), s.monthsBack, s.monthsAhead);
    // Run fills the three last fields together after a real run and leaves them alone in a dry
    // run, so an empty time means there is no result to show.
    if (!s.lastTime.isEmpty())
        std::printf("laatste keer: %s, %s: %s\n", s.lastTime.toUtf8().constData(), s.lastOk ? "gelukt" : "mislukt",
                    s.lastResult.toUtf8().constData());
    else
        std::printf("laatste keer: nog niet gesynchroniseerd\n");
    return Flushed();
}

int Forget(const QStringList& args)
{
    const auto call = SavedSyncFor(
        QStringLiteral("sync forget"),
        QStringLiteral("Zet de synchronisatie uit: verwijdert de instellingen en het bewaarde wachtwoord. "
                       "De agenda op de server blijft zoals hij is."),
        args);
    if (const int* status = std::get_if<int>(&call))
        return *status;
    const SavedSync& saved = std::get<SavedSync>(call);
    // The password goes first: its key is derived from the settings, so if the run broke off after
    // removing the file, a later one could no longer find the password.
    sync::DeleteSecret(sync::SecretKey(saved.settings));
    std::error_code ec;
    // remove gives false for a file that is not there and for an error; both count as failure, as
    // the settings were loaded from it a moment ago.
    if (!std::filesystem::remove(saved.where, ec) || ec)
        return Failed(QStringLiteral("kan %1 niet verwijderen").arg(Quoted(Text(saved.where))));
    std::printf("De synchronisatie staat uit.\n");
    return Flushed();
}

const char* StepWord(sync::StepKind kind)
{
    switch (kind) {
    case sync::StepKind::Create: return "nieuw";
    case sync::StepKind::Change: return "gewijzigd";
    case sync::StepKind::Remove: return "verwijderd";
    }
    return "";
}

// Works out the wanted events from the diary, hands them to the Syncer, and then either prints its
// plan (dry run) or records the outcome in the settings for sync status.
int Run(const QStringList& args)
{
    CommandLine cl(QStringLiteral("sync"), QStringLiteral("[opties]"),
                   QStringLiteral("Maakt de ingestelde CalDAV-agenda gelijk aan de diensten: nieuwe komen erbij, "
                                  "gewijzigde worden bijgewerkt en vervallen diensten verdwijnen. Alleen afspraken "
                                  "die Wendeldag zelf maakte, worden gewijzigd of verwijderd. Instellen met sync "
                                  "setup; verder: sync calendars, sync status, sync forget."));
    cl.Add({QStringLiteral("dry-run"), QString(),
            QStringLiteral("toon wat nieuw, gewijzigd en verwijderd zou worden, zonder iets te schrijven")});
    AddPasswordFile(cl);
    AddTimeout(cl);
    AddDiary(cl);
    if (const auto done = cl.Parse(args))
        return *done;
    if (const auto bad = NoOperands(cl))
        return *bad;
    const auto timeout = TakeTimeout(cl);
    if (!timeout)
        return kExitBadArguments;
    const bool dryRun = cl.IsSet(QStringLiteral("dry-run"));
    std::filesystem::path where;
    auto s = Settings(cl, &where);
    if (!s)
        return kExitFailure;
    const sync::Period period = sync::SyncPeriod(*s, SystemToday());
    QString why;
    // Comes before the password and the network. Stopping on nullopt matters: an empty list in its
    // place would mean that no shifts are wanted, and their events would be up for removal.
    auto wanted = sync::WantedFor(*s, DiaryPath(cl), period, &why);
    if (!wanted)
        return Failed(why);
    const QUrl collection(s->collection);
    const auto password = Password(cl, s->user, collection.host(), sync::SecretKey(*s));
    if (!password)
        return kExitFailure;

    sync::Syncer syncer({collection, s->user, *password, s->pin, *timeout * 1000}, std::move(*wanted), dryRun);
    const bool terminal = ::isatty(STDERR_FILENO);
    bool shown = false;
    // Connected before Start, so that no report is missed. The carriage return puts each count
    // over the previous one, which makes sense on a terminal alone.
    QObject::connect(&syncer, &sync::Syncer::Progress, [&](int done, int total) {
        if (!terminal || total == 0)
            return;
        std::fprintf(stderr, "\rSynchroniseren: %d van %d", done, total);
        std::fflush(stderr);
        shown = true;
    });
    syncer.Start();
    // If the work is over by the time Start returns, Finished has already been sent, and Wait
    // would sit in its loop for good.
    if (syncer.Running())
        Wait(syncer);
    // Goes back to the start of the line and erases it, so the final message does not run on from
    // the count. Skipped when no count was shown, which keeps the escape codes out of a redirected
    // stderr.
    if (shown)
        std::fputs("\r\033[K", stderr);
    const sync::SyncResult& r = syncer.Result();
    const QString periodText
        = QStringLiteral("%1 t/m %2")
              .arg(QString::fromStdString(IsoDate(period.from)), QString::fromStdString(IsoDate(period.to)));
    // Returns from inside this block, before the settings are saved, so a dry run leaves the last
    // result in sync status as it was.
    if (dryRun) {
        if (!r.error.isEmpty())
            return Failed(r.error);
        for (const sync::Step& step : syncer.ThePlan().steps)
            std::printf("%s: %s\n", StepWord(step.kind), step.label.c_str());
        int counts[3] = {};
        // Uses the kind as an index: the printf below relies on Create, Change and Remove being 0,
        // 1 and 2. A fourth kind would need a larger array here and a word in StepWord.
        for (const sync::Step& step : syncer.ThePlan().steps)
            ++counts[int(step.kind)];
        std::printf("Proefrun voor %s: %d nieuw, %d gewijzigd, %d verwijderd, %d ongewijzigd; er is niets "
                    "geschreven.\n",
                    periodText.toUtf8().constData(), counts[0], counts[1], counts[2], r.unchanged);
        return Flushed();
    }
    const QString summary = sync::Summary(r);
    // Recorded for a failed run too, so that sync status can show it; the result then holds the
    // error with the summary in brackets behind it.
    s->lastTime = QDateTime::currentDateTime().toString(Qt::ISODate);
    s->lastOk = r.done;
    s->lastResult = r.done ? summary : r.error + QStringLiteral(" (") + summary + QLatin1Char(')');
    if (const auto failed = sync::SaveSettings(where, *s))
        Warn(*failed);
    if (!r.done)
        return Failed(r.error + QStringLiteral("; ") + summary);
    std::printf("Gesynchroniseerd, %s: %s.\n", periodText.toUtf8().constData(), summary.toUtf8().constData());
    return Flushed();
}

} // namespace

// Picks the subcommand from the first argument. value(0) gives an empty string when there are no
// arguments, so a plain call ends up in Run.
int Sync(const QStringList& args)
{
    const QString sub = args.value(0);
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("setup"))
        return Setup(rest);
    if (sub == QLatin1String("calendars"))
        return Calendars(rest);
    if (sub == QLatin1String("status"))
        return Status(rest);
    if (sub == QLatin1String("forget"))
        return Forget(rest);
    // Run gets the full list, as the first argument may be one of its options. A mistyped
    // subcommand lands here too and is refused there by NoOperands.
    return Run(args);
}

} // namespace wd::cli
