#include "single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace wd {

const QByteArray SingleInstance::kActivateRequest = QByteArrayLiteral("activate\n");
const QByteArray SingleInstance::kActivateAnswer = QByteArrayLiteral("ok\n");

namespace {

// More connections than this at once are dropped: a real start needs one for a moment.
constexpr int kMaxClients = 8;
// Pause between two attempts to take the lock or reach its owner.
constexpr int kRetryPauseMs = 25;
// The longest request: "activate", a space, the token, the end of line.
constexpr qsizetype kMaxRequest = 8 + 1 + SingleInstance::kMaxTokenLength + 1;

// A token as launchers make them (letters, digits, punctuation) and no longer than we pass on;
// anything else could not be told apart from the request's own parts.
bool PassableToken(const QByteArray& token)
{
    if (token.isEmpty() || token.size() > SingleInstance::kMaxTokenLength)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

// The token in a whole request line (without its end of line): empty for a plain request,
// nothing for one that is not a request.
std::optional<QByteArray> TokenIn(const QByteArray& line)
{
    const QByteArray plain = SingleInstance::kActivateRequest.chopped(1);
    if (line == plain)
        return QByteArray();
    if (!line.startsWith(plain + ' '))
        return std::nullopt;
    const QByteArray token = line.mid(plain.size() + 1);
    if (!PassableToken(token))
        return std::nullopt;
    return token;
}

int Remaining(const QElapsedTimer& clock, std::chrono::milliseconds budget)
{
    return static_cast<int>(std::max<qint64>(0, budget.count() - clock.elapsed()));
}

// QLockFile removes a stale lock file by unlinking it by name; two starts doing that at
// the same moment can unlink each other's fresh lock and both become owner. A short
// kernel lock on a companion file, never removed, lets one start at a time take the lock.
class Gate {
public:
    enum class State { Entered, Busy, Failed };
    explicit Gate(const QString& path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            state_ = State::Failed;
        else if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            state_ = State::Entered;
        else
            state_ = errno == EWOULDBLOCK ? State::Busy : State::Failed;
    }
    ~Gate()
    {
        if (fd_ >= 0)
            ::close(fd_); // releases the kernel lock
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    State state() const { return state_; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
};

enum class Reply { Answered, Silent, Dropped, NoOwner };

// Sends the activate request to the owner of the lock and waits for its answer.
Reply AskOwner(const QString& socketPath, const QByteArray& request, std::chrono::milliseconds answerWait,
               int connectWaitMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(connectWaitMs))
        return Reply::NoOwner;
    socket.write(request);
    socket.waitForBytesWritten(static_cast<int>(answerWait.count()));
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    const qsizetype size = SingleInstance::kActivateAnswer.size();
    while (answer.size() < size && socket.state() == QLocalSocket::ConnectedState
           && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(Remaining(clock, answerWait))))
        answer += socket.read(size - answer.size());
    if (answer == SingleInstance::kActivateAnswer)
        return Reply::Answered;
    // Connected but silent for the whole wait: the owner is frozen.
    if (socket.state() == QLocalSocket::ConnectedState && clock.elapsed() >= answerWait.count())
        return Reply::Silent;
    return Reply::Dropped;
}

} // namespace

SingleInstance::SingleInstance(QString title, QString runtimeDir, QObject* parent)
    : SingleInstance(std::move(title), std::move(runtimeDir), Timing{}, parent)
{ }

SingleInstance::SingleInstance(QString title, QString runtimeDir, Timing timing, QObject* parent)
    : QObject(parent), title_(std::move(title)), runtimeDir_(std::move(runtimeDir)), timing_(timing)
{ }

QByteArray SingleInstance::RequestFor(const QByteArray& token)
{
    if (!PassableToken(token))
        return kActivateRequest;
    return kActivateRequest.chopped(1) + ' ' + token + '\n';
}

SingleInstance::~SingleInstance()
{
    // Socket first, lock last: a start that finds the lock free never meets a live socket.
    stopListening();
    if (lock_)
        lock_->unlock();
}

QString SingleInstance::KeyFor(const QString& title)
{
    const QByteArray utf8 = title.toUtf8();
    QString safe;
    for (const QChar c : title) {
        if (safe.size() >= 24)
            break;
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        safe += plain ? c : QChar(u'_');
    }
    // The readable part may lose distinctions (other characters, length); the hash of the
    // exact bytes keeps every one, case included, also on a case-folding file system.
    const QByteArray hash = QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex().left(16);
    return safe + u'-' + QString::fromLatin1(hash);
}

bool SingleInstance::EnsurePrivateFolder(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st { };
    // lstat: a symbolic link planted in place of the folder is not followed.
    if (::lstat(native.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

namespace {

// The environment's folder, or `fallback` under the home folder when it is unset or relative
// (the XDG base directory rules).
QString XdgFolder(const char* variable, const QString& home, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return home + QLatin1Char('/') + QLatin1String(fallback);
}

// Makes `folder` and the folders between `home` and it (`home` itself included), each owned
// by this user, writable by nobody else (the user's own group aside) and never a link; false
// when one of them is not like that. Otherwise another user who may write one of them could move the private folder
// aside and put a folder of their own in its place between our check and our use.
bool OwnPathFrom(const QString& home, const QString& folder)
{
    if (home.isEmpty() || !QDir::isAbsolutePath(home) || !folder.startsWith(home + QLatin1Char('/')))
        return false;
    QString path = home;
    const QStringList parts = folder.mid(home.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = -1; i < parts.size(); ++i) {
        if (i >= 0)
            path += QLatin1Char('/') + parts[i];
        const QByteArray native = QFile::encodeName(path);
        if (i >= 0 && ::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st { };
        if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            return false;
        if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != ::getegid()))
            return false;
    }
    return true;
}

} // namespace

bool SingleInstance::choosePaths()
{
    struct Candidate {
        QString folder;
        QString key;
        QString checkFrom; // the folder from which every step down must be this user's alone
    };
    std::vector<Candidate> candidates;
    // The runtime folder is made by the system for this user alone and is local to this machine.
    const QString runtime = runtimeDir_.isEmpty() ? qEnvironmentVariable("XDG_RUNTIME_DIR") : runtimeDir_;
    if (!runtime.isEmpty())
        candidates.push_back({QDir::cleanPath(runtime), KeyFor(title_), QString()});
    // Without one, a folder under the user's home, which no other user can make first (a folder
    // in the shared temporary directory can be). A home may be shared by several machines;
    // the machine's name in the key keeps their calendars apart, as a lock held on another
    // machine cannot be asked to come forward.
    const QString home = QDir::cleanPath(qEnvironmentVariable("HOME"));
    const QString hostKey = KeyFor(title_ + QLatin1Char('@') + QSysInfo::machineHostName());
    const QString state = XdgFolder("XDG_STATE_HOME", home, ".local/state");
    const QString cache = XdgFolder("XDG_CACHE_HOME", home, ".cache");
    if (QDir::isAbsolutePath(home) && home != u"/")
        for (const QString& base : {state, cache})
            candidates.push_back(
                {base + QStringLiteral("/wendeldag"), hostKey, base.startsWith(home + u'/') ? home : base});

    for (const Candidate& c : candidates) {
        const QString socketPath = c.folder + u'/' + c.key;
        // A socket address has room for sizeof(sun_path) - 1 bytes of path.
        if (QFile::encodeName(socketPath).size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)))
            continue;
        if (!c.checkFrom.isEmpty() && !OwnPathFrom(c.checkFrom, c.folder))
            continue;
        if (!EnsurePrivateFolder(c.folder))
            continue;
        folder_ = c.folder;
        socketPath_ = socketPath;
        lockPath_ = socketPath + QStringLiteral(".lock");
        return true;
    }
    return false;
}

SingleInstance::Role SingleInstance::start()
{
    if (role_ != Role::NotStarted)
        return role_;
    if (!choosePaths())
        return role_ = Role::Unguarded;

    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A launcher's token lets the running calendar come to the front in this start's name.
    QByteArray request = RequestFor(qgetenv("XDG_ACTIVATION_TOKEN"));
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        bool taken = false; // the lock belongs to another instance
        {
            const Gate gate(socketPath_ + QStringLiteral(".gate"));
            if (gate.state() == Gate::State::Failed)
                return role_ = Role::Unguarded; // the folder refuses our files: never block the calendar on that
            if (gate.state() == Gate::State::Entered) {
                if (lock_->tryLock(0))
                    return role_ = becomePrimary();
                if (lock_->error() != QLockFile::LockFailedError)
                    return role_ = Role::Unguarded;
                taken = true;
            }
        }
        if (taken) {
            const Reply reply = AskOwner(socketPath_, request, timing_.answer,
                                         std::max(1, std::min(500, Remaining(clock, timing_.settle))));
            if (reply == Reply::Answered)
                return role_ = Role::Secondary;
            if (reply == Reply::Silent)
                return role_ = Role::Unreachable;
            // A calendar of a version before tokens drops a request with one: ask it plainly next.
            if (reply == Reply::Dropped)
                request = kActivateRequest;
            // Not listening or dropped unanswered: the owner is starting or quitting; try again.
        }
        if (clock.elapsed() >= timing_.settle.count())
            return role_ = Role::Unreachable;
        QThread::msleep(kRetryPauseMs);
    }
}

SingleInstance::Role SingleInstance::becomePrimary()
{
    // Whatever socket is left there belongs to a dead owner: the lock is ours now.
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kMaxClients);
    if (!server_->listen(socketPath_)) {
        // Still the owner of the lock, so the calendar runs; later starts cannot reach it
        // and give up without a window.
        server_.reset();
        return Role::Primary;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SingleInstance::stopListening);
    return Role::Primary;
}

void SingleInstance::stopListening()
{
    if (!server_)
        return;
    server_->close();
    server_.reset();
}

void SingleInstance::onNewConnection()
{
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* client = server_->nextPendingConnection();
        if (!client)
            break;
        if (clients_ >= kMaxClients) {
            client->abort();
            client->deleteLater();
            continue;
        }
        ++clients_;
        // Room for the longest request and one byte more, so anything longer shows at once.
        client->setReadBufferSize(kMaxRequest + 1);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { onReadable(client); });
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QObject::destroyed, this, [this] { --clients_; });
        QTimer::singleShot(timing_.idle, client, [client] { client->abort(); });
        if (client->bytesAvailable() > 0)
            onReadable(client);
    }
}

void SingleInstance::onReadable(QLocalSocket* client)
{
    if (client->state() != QLocalSocket::ConnectedState)
        return;
    const QByteArray pending = client->peek(client->bytesAvailable());
    const qsizetype end = pending.indexOf('\n');
    if (end < 0) {
        // Part of a request so far; anything else ends the connection.
        const QByteArray plain = kActivateRequest.chopped(1);
        const bool partOfOne = pending.size() < kMaxRequest
            && (plain.startsWith(pending) || TokenIn(pending).has_value() || pending == plain + ' ');
        if (!partOfOne)
            client->abort();
        return;
    }
    // One request, then nothing.
    const std::optional<QByteArray> token = end + 1 == pending.size() ? TokenIn(pending.left(end)) : std::nullopt;
    client->read(pending.size());
    if (!token || (handler_ && !handler_(*token))) {
        client->abort();
        return;
    }
    client->write(kActivateAnswer);
    client->flush();
    client->disconnectFromServer();
}

bool BringForward(QWidget* window)
{
    if (!window || !window->isVisible())
        return false;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace wd
