// One calendar per user: the first start owns a lock file and a local socket in
// the user's private runtime folder (without one, a private folder under the user's home);
// a later start asks it to come forward and ends.
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QLocalSocket;
class QWidget;

namespace wd {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        NotStarted,
        Primary,     // this start owns the lock and listens: it runs the calendar
        Secondary,   // another instance runs and has answered the activate request
        Unreachable, // another instance holds the lock but does not answer (frozen): give up quietly
        Unguarded,   // no private folder or lock is usable: run the calendar without the guard
    };

    struct Timing {
        // How long a start keeps trying to take the lock or reach the owner of the lock
        // (covers an owner that is still starting or already quitting).
        std::chrono::milliseconds settle{5000};
        // How long a start waits for the answer once its request is on the owner's socket.
        std::chrono::milliseconds answer{2000};
        // How long the owner keeps a connection that has not sent a complete request.
        std::chrono::milliseconds idle{2000};
    };

    // The one request the owner acts on, and its answer. A start that a launcher gave an
    // activation token (XDG_ACTIVATION_TOKEN, on Wayland) sends it along: "activate TOKEN\n".
    static const QByteArray kActivateRequest;
    static const QByteArray kActivateAnswer;
    // The longest token passed on; a longer one, or one with other than printable ASCII, is not.
    static constexpr qsizetype kMaxTokenLength = 512;

    // `title` names the program exactly (case counts). `runtimeDir` empty: $XDG_RUNTIME_DIR.
    // A folder that is not private to the user is never used; then the guard lives in
    // $XDG_STATE_HOME/wendeldag or $XDG_CACHE_HOME/wendeldag (~/.local/state, ~/.cache).
    explicit SingleInstance(QString title, QString runtimeDir = {}, QObject* parent = nullptr);
    explicit SingleInstance(QString title, QString runtimeDir, Timing timing, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides the role; blocks for at most about settle + answer. Call once, before any window exists.
    Role start();

    Role role() const { return role_; }
    // Whether this start should run the calendar.
    bool isPrimary() const { return role_ == Role::Primary || role_ == Role::Unguarded; }

    // Called on the owner for every valid activate request, with the asking start's token (empty
    // when it had none); returns whether it came forward. Refusing (false, e.g. while quitting)
    // drops the request unanswered, so the asking start keeps trying and takes over once this
    // instance has gone.
    void setActivationHandler(std::function<bool(const QByteArray& token)> handler) { handler_ = std::move(handler); }

    // Stops answering: closes the socket, keeps the lock. Done at quit as well.
    void stopListening();

    QString socketPath() const { return socketPath_; }

    // The request a start sends: with `token` when it is one that may be passed on.
    static QByteArray RequestFor(const QByteArray& token);
    // File-system-safe name for a title that keeps case distinctions.
    static QString KeyFor(const QString& title);
    // `path` as a folder private to this user: created with mode 0700 when absent;
    // an existing one must be a real directory owned by the user with no group or other access.
    static bool EnsurePrivateFolder(const QString& path);

private:
    bool choosePaths();
    Role becomePrimary();
    void onNewConnection();
    void onReadable(QLocalSocket* client);

    QString title_;
    QString runtimeDir_;
    Timing timing_;
    QString folder_;
    QString socketPath_;
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<bool(const QByteArray&)> handler_;
    Role role_ = Role::NotStarted;
    int clients_ = 0;
};

// The program's answer to an activate request: restore the main window when
// minimised, raise and activate it. Refuses (false) when the window is gone or hidden,
// which is the case while the program is closing.
bool BringForward(QWidget* window);

} // namespace wd
