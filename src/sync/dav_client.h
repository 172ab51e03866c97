#pragma once
// HTTP for the calendar sync: Qt's network access with keep-alive, redirects within the same
// origin, certificate checks on (a certificate the user pinned by its SHA-256 is the only
// exception), a time-out per request, one retry of a request that a dropped connection or a
// passing server fault (500, 502, 503, 504) cut short, and at most a few requests at a time.
#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <utility>

class QNetworkAccessManager;

namespace wd::sync {

struct Account {
    QUrl url; // the collection, or for discovery the server's address
    QString user;
    QString password;
    QByteArray pin; // SHA-256 of the server's certificate, hex; empty: none pinned
    int timeoutMs = 30000;
};

struct Answer {
    int status = 0; // the HTTP status; 0 when no answer came
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray etag; // the ETag header
    QUrl url;        // where the answer came from, redirects followed
    bool timedOut = false;
    bool cancelled = false;
    bool certificate = false;     // the certificate was refused
    QString certificateProblem;   // Qt's words for why
    QByteArray certificateSha256; // the server's certificate, hex, to pin it
    QString errorText;            // Qt's words for a network failure
};

// The Dutch sentence for a failed answer, without the program's name: what happened, and where
// it helps, what to do. Never holds the password.
QString Explain(const Answer& answer, const Account& account);

// "ab:cd:…", the way a browser shows a certificate's fingerprint.
QString Fingerprint(const QByteArray& sha256Hex);

class DavClient : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const Answer&)>;
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    explicit DavClient(Account account, QObject* parent = nullptr);
    ~DavClient() override;

    const Account& TheAccount() const { return account_; }

    // Sends now, or once fewer than the limit are under way. done runs once, on this thread.
    void Send(const QByteArray& verb, const QUrl& url, const QByteArray& body, Headers headers, Done done);
    // Ends every request; their done see cancelled.
    void AbortAll();

    int RequestsSent() const { return sent_; }

private:
    struct Request {
        QByteArray verb;
        QUrl url;
        QByteArray body;
        Headers headers;
        Done done;
        bool retried = false;
    };
    void Start(Request request);
    void StartWaiting();

    Account account_;
    QNetworkAccessManager* manager_;
    QList<Request> waiting_;
    QList<QNetworkReply*> running_;
    int sent_ = 0;
    bool aborting_ = false;
};

// The number of requests under way at once: enough to hide the round trips, few enough for a
// small server.
inline constexpr int kParallelRequests = 4;

} // namespace wd::sync
