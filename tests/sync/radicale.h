/*
 * Starts a Python Radicale process for a test to sync with, and turns what an independent client
 * reads back into events that can be compared. The constructor writes the users, password and
 * config files to a temporary folder, makes a certificate when TLS is asked for, and tries new
 * ports until the server listens. It reports failure through Up(), so a test checks that before it
 * uses the rest. Reading and adding events run a Python script to its end, with the password
 * passed as a file path, and the script's JSON becomes a multimap by UID. An exported file goes
 * through the same script and parser, so both sides of a comparison have the same form.
 */
#pragma once
// A Radicale CalDAV server of the test's own: a free loopback port, a temporary store and a
// real user with a password, over HTTP or over TLS with a certificate made for the test.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <map>
#include <memory>

// One event as the independent client (tests/sync/caldav_read.py, python3-caldav) reads it.
struct ReadEvent {
    QString start, end, summary, description, marker, href;
    int alarms = 0;
    // Leaves out marker and href, so that an event read from the server can equal the same event
    // read from an export file. The UID is not compared here because it is the key of the map.
    bool operator==(const ReadEvent& o) const
    {
        return start == o.start && end == o.end && summary == o.summary && description == o.description
            && alarms == o.alarms;
    }
};
using Events = std::multimap<QString, ReadEvent>; // by UID: a double shows as two entries

inline Events EventsOfJson(const QByteArray& json)
{
    Events out;
    // Text that is not JSON gives an empty array, so a script that failed yields no events instead
    // of an error here.
    for (const QJsonValue& v : QJsonDocument::fromJson(json).array()) {
        const QJsonObject o = v.toObject();
        out.emplace(o[u"uid"].toString(),
                    ReadEvent{o[u"start"].toString(), o[u"end"].toString(), o[u"summary"].toString(),
                              o[u"description"].toString(), o[u"marker"].toString(), o[u"href"].toString(),
                              o[u"alarms"].toInt()});
    }
    return out;
}

inline QByteArray RunPython(const QStringList& args, int* status = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(WD_PYTHON3), args);
    p.waitForFinished(120000);
    // After a crash the exit code means nothing, so -1 takes its place.
    if (status)
        *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

inline int FreePort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free one. The probe closes on return, so nothing holds the
    // port afterwards and another process can take it first; whoever starts a server there has to
    // be ready to try again.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Waits (bounded by count) until something listens on the port, while the process runs.
inline bool Listening(int port, QProcess& process)
{
    // A refused connection on loopback comes back at once, so a round mostly costs the 50 ms wait
    // below: 300 rounds are about 15 seconds, or 45 if each connect also used its full 100 ms.
    for (int i = 0; i < 300 && process.state() == QProcess::Running; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (s.waitForConnected(100))
            return true;
        // Serves as the pause between two tries and notices at once when the process ends, after
        // which waiting longer is useless.
        if (process.waitForFinished(50))
            return false;
    }
    return false;
}

class Radicale {
public:
    // tls: a certificate for 127.0.0.1 made with openssl; CertificateSha256() is its fingerprint.
    explicit Radicale(bool tls = false)
    {
        // Fresh for each object: "pw-" and 32 hex digits. It holds no colon, which separates name
        // and password in the users file.
        password_ = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
        QFile users(dir_.filePath(QStringLiteral("users")));
        users.open(QIODevice::WriteOnly);
        users.write("anna:" + password_.toUtf8() + "\n");
        users.close();
        QFile pw(PasswordFile());
        pw.open(QIODevice::WriteOnly);
        pw.write(password_.toUtf8() + "\n");
        pw.close();
        // The program refuses a password file that others can read, so this one is for the owner
        // alone.
        pw.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QString ssl;
        if (tls) {
            const QString cert = dir_.filePath(QStringLiteral("cert.pem"));
            const QString key = dir_.filePath(QStringLiteral("key.pem"));
            QProcess make;
            make.setStandardOutputFile(QProcess::nullDevice());
            make.setStandardErrorFile(QProcess::nullDevice());
            make.start(QStringLiteral("openssl"),
                       {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
            make.waitForFinished(60000);
            QProcess fp;
            fp.start(QStringLiteral("openssl"), {"x509", "-noout", "-fingerprint", "-sha256", "-in", cert});
            fp.waitForFinished();
            const QByteArray line = fp.readAllStandardOutput().trimmed();
            // openssl prints a label, an equals sign and pairs of hex digits with colons between
            // them. What follows the sign is kept, so "AB:CD" becomes "abcd".
            sha256_ = line.mid(line.indexOf('=') + 1).replace(':', "").toLower();
            certificate_ = cert;
            ssl = QStringLiteral("ssl = True\ncertificate = %1\nkey = %2\n").arg(cert, key);
        }
        // Up() is false on the first pass because there is no process yet. A port can be lost
        // between FreePort() and the server's own bind, so up to five are tried, with the config
        // written anew for each.
        for (int attempt = 0; attempt < 5 && !Up(); ++attempt) {
            port_ = FreePort();
            QFile config(dir_.filePath(QStringLiteral("config")));
            config.open(QIODevice::WriteOnly);
            // The port fills %1 first; the three strings then fill %2 to %4 in one call, so a
            // percent sign in a path is not taken for a place marker. Without TLS the %2 line is
            // empty and drops out.
            config.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n%2"
                                        "[auth]\ntype = htpasswd\nhtpasswd_filename = %3\nhtpasswd_encryption = plain\n"
                                        "[storage]\nfilesystem_folder = %4\n"
                                        "[logging]\nlevel = warning\n")
                             .arg(port_)
                             .arg(ssl, dir_.filePath(QStringLiteral("users")), store_.path())
                             .toUtf8());
            config.close();
            process_ = std::make_unique<QProcess>();
            process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process_->start(QStringLiteral(WD_PYTHON3),
                            {"-m", "radicale", "--config", dir_.filePath(QStringLiteral("config"))});
            // The last check is for a port that another process took: that process would answer
            // the connection while Radicale itself has ended. Dropping the process leaves Up()
            // false, which starts the next attempt.
            if (!process_->waitForStarted() || !Listening(port_, *process_) || process_->state() != QProcess::Running) {
                process_->kill();
                process_->waitForFinished();
                process_.reset();
            }
        }
    }
    ~Radicale()
    {
        // Runs before the members are destroyed, so the server has ended by the time its folders
        // are removed.
        if (process_) {
            process_->kill();
            process_->waitForFinished();
        }
    }
    bool Up() const { return process_ && process_->state() == QProcess::Running; }
    QString Url() const
    {
        return QStringLiteral("%1://127.0.0.1:%2/").arg(certificate_.isEmpty() ? "http" : "https").arg(port_);
    }
    int Port() const { return port_; }
    const QString& Password() const { return password_; }
    QString PasswordFile() const { return dir_.filePath(QStringLiteral("password")); }
    const QByteArray& CertificateSha256() const { return sha256_; }
    const QString& Certificate() const { return certificate_; }
    QString StoreDir() const { return store_.path(); }

    // Every event of the collection, through python3-caldav.
    Events Read(const QString& collection) const
    {
        QStringList args{QStringLiteral(WD_SOURCE_DIR "/tests/sync/caldav_read.py"), "dump", collection, "anna",
                         PasswordFile()};
        // The certificate is signed by itself, so the client has to be told to accept it as its
        // own authority.
        if (!certificate_.isEmpty())
            args << "--ca" << certificate_;
        // The script's exit status is not looked at: a failed read comes back as an empty map, so
        // a test that expects events fails on their absence.
        return EventsOfJson(RunPython(args));
    }
    // A foreign event (the user's own appointment) put there by python3-caldav.
    bool AddForeign(const QString& collection, const QString& uid, const QString& summary, const QString& day) const
    {
        int status = -1;
        QStringList args{QStringLiteral(WD_SOURCE_DIR "/tests/sync/caldav_read.py"),
                         "add",
                         collection,
                         "anna",
                         PasswordFile(),
                         uid,
                         summary,
                         day};
        if (!certificate_.isEmpty())
            args << "--ca" << certificate_;
        RunPython(args, &status);
        return status == 0;
    }

private:
    // Holds the users, password and config files and the certificate with its key. The calendars
    // themselves are in the other folder.
    QTemporaryDir dir_;
    // In memory where the system has it: the server syncs every write to disk, and the tests
    // need no disk to keep it.
    QTemporaryDir store_{QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm/wendeldag-radicale-XXXXXX")
                             : QDir::tempPath() + QStringLiteral("/wendeldag-radicale-XXXXXX")};
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString password_;
    QByteArray sha256_;
    QString certificate_;
};

// The events of an iCalendar file, read by the same parser.
inline Events EventsOfIcs(const QString& path)
{
    return EventsOfJson(RunPython({QStringLiteral(WD_SOURCE_DIR "/tests/sync/caldav_read.py"), "ics", path}));
}

// Only the events this program made (those with the marker).
inline Events Ours(const Events& all)
{
    // A multimap again, so that an event stored twice stays twice and can be told by the
    // comparison.
    Events out;
    for (const auto& [uid, e] : all)
        if (!e.marker.isEmpty())
            out.emplace(uid, e);
    return out;
}
