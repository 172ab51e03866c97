/*
 * Sends the HTTP requests of one account and turns a failed answer into a Dutch sentence. Send
 * starts a request or queues it in waiting_; Start builds it and puts the reply in running_. When
 * a reply finishes, its handler takes it out of running_, fills an Answer, and either starts the
 * request once more or calls done and lets StartWaiting fill the free places. While AbortAll holds
 * aborting_ true, the handlers report cancelled, do not retry and start nothing that waits.
 */
#include "dav_client.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

namespace wd::sync {

namespace {

// Decides whether a second try may help. A network error counts only while status is 0: a
// connection that drops after a 200 came in is not tried again. 503 counts, but 507 (full) does
// not.
bool Transient(const Answer& a)
{
    if (a.cancelled || a.timedOut || a.certificate)
        return false;
    switch (a.error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionClosedError: return a.status == 0;
    default: break;
    }
    return a.status == 500 || a.status == 502 || a.status == 503 || a.status == 504;
}

QString Host(const Account& account)
{
    return account.url.host().isEmpty() ? account.url.toString() : account.url.host();
}

} // namespace

QString Fingerprint(const QByteArray& sha256Hex)
{
    QString out;
    // Takes the digits in pairs: "ab12" gives "ab:12". A last digit without a partner is left out.
    for (qsizetype i = 0; i + 1 < sha256Hex.size(); i += 2) {
        if (!out.isEmpty())
            out += QLatin1Char(':');
        out += QString::fromLatin1(sha256Hex.mid(i, 2));
    }
    return out;
}

QString Explain(const Answer& a, const Account& account)
{
    const QString host = Host(account);
    if (a.cancelled)
        return QStringLiteral("afgebroken");
    // Must come before the switch on a.error: a refused certificate also leaves status 0, and
    // would there get only the general sentence about a secure connection.
    if (a.certificate)
        return QStringLiteral("het certificaat van %1 is niet te vertrouwen (%2); vertrouw je deze server toch, "
                              "controleer dan de vingerafdruk SHA-256 %3 en zet hem vast met sync setup --pin")
            .arg(host, a.certificateProblem, Fingerprint(a.certificateSha256));
    if (a.timedOut)
        return QStringLiteral("%1 antwoordt niet binnen %2 seconden").arg(host).arg(account.timeoutMs / 1000.0);
    if (a.status == 0) {
        switch (a.error) {
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("%1 is niet bereikbaar: de verbinding wordt geweigerd").arg(host);
        case QNetworkReply::HostNotFoundError: return QStringLiteral("de server %1 is niet te vinden").arg(host);
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("%1 verbrak de verbinding voor het antwoord kwam").arg(host);
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("er is geen beveiligde verbinding met %1 te maken").arg(host);
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
            return QStringLiteral("%1 stuurt door naar een ander adres; geef dat adres zelf op").arg(host);
        case QNetworkReply::ProtocolUnknownError:
            return QStringLiteral("het adres %1 begint niet met https:// of http://").arg(account.url.toString());
        default: return QStringLiteral("%1 is niet bereikbaar of antwoordt onverwacht (%2)").arg(host, a.errorText);
        }
    }
    switch (a.status) {
    case 401:
        return QStringLiteral("%1 weigert de gebruiker %2: wachtwoord of gebruikersnaam klopt niet")
            .arg(host, account.user);
    case 403: return QStringLiteral("de gebruiker %1 mag deze agenda op %2 niet wijzigen").arg(account.user, host);
    case 404:
    case 410:
        return QStringLiteral("de agenda %1 bestaat niet (meer); kies een agenda met sync setup")
            .arg(account.url.toString());
    case 507:
        return QStringLiteral("de agenda op %1 is vol (507): er is geen ruimte meer voor nieuwe afspraken").arg(host);
    default: break;
    }
    if (a.status >= 500)
        return QStringLiteral("%1 meldt een fout (%2)").arg(host).arg(a.status);
    return QStringLiteral("%1 geeft een onverwacht antwoord (%2)").arg(host).arg(a.status);
}

DavClient::DavClient(Account account, QObject* parent)
    : QObject(parent), account_(std::move(account)), manager_(new QNetworkAccessManager(this))
{
    manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    manager_->setAutoDeleteReplies(true);
}

DavClient::~DavClient()
{
    // Must run here, while the members still exist: ending a reply runs its finished handler,
    // which uses running_ and calls done.
    AbortAll();
}

void DavClient::Send(const QByteArray& verb, const QUrl& url, const QByteArray& body, Headers headers, Done done)
{
    Request r{verb, url, body, std::move(headers), std::move(done)};
    if (running_.size() >= kParallelRequests)
        waiting_.append(std::move(r));
    else
        Start(std::move(r));
}

void DavClient::StartWaiting()
{
    while (!waiting_.isEmpty() && running_.size() < kParallelRequests && !aborting_)
        Start(waiting_.takeFirst());
}

void DavClient::AbortAll()
{
    aborting_ = true;
    // Taken out first, so that a done called below that sends again cannot change the list being
    // walked.
    QList<Request> waiting = std::move(waiting_);
    waiting_.clear();
    // abort() runs the finished handler, which removes the reply from running_; the loop therefore
    // walks a copy.
    for (QNetworkReply* reply : QList<QNetworkReply*>(running_))
        reply->abort();
    for (Request& r : waiting) {
        Answer a;
        a.cancelled = true;
        r.done(a);
    }
    aborting_ = false;
}

void DavClient::Start(Request request)
{
    QNetworkRequest q(request.url);
    q.setTransferTimeout(account_.timeoutMs);
    const QByteArray credentials = (account_.user + QLatin1Char(':') + account_.password).toUtf8().toBase64();
    q.setRawHeader("Authorization", "Basic " + credentials);
    q.setRawHeader("User-Agent", "Wendeldag");
    for (const auto& [name, value] : request.headers)
        q.setRawHeader(name, value);
    // A retry comes through here too, so one Send can count twice.
    ++sent_;
    QNetworkReply* reply = manager_->sendCustomRequest(q, request.verb, request.body);
    running_.append(reply);
    connect(reply, &QNetworkReply::sslErrors, reply, [this, reply](const QList<QSslError>& errors) {
        const QByteArray sha = reply->sslConfiguration().peerCertificate().digest(QCryptographicHash::Sha256).toHex();
        // toHex gives lower-case digits, so the pin is lowered to match. Without a match the
        // errors stand and Qt breaks off the handshake.
        if (!account_.pin.isEmpty() && !sha.isEmpty() && sha == account_.pin.toLower()) {
            reply->ignoreSslErrors(errors);
            return;
        }
        QStringList why;
        for (const QSslError& e : errors)
            why << e.errorString();
        // The reply carries the reason to the finished handler below, which knows the refusal by
        // the property being set at all.
        reply->setProperty("wdCertificate", why.join(QStringLiteral("; ")));
        reply->setProperty("wdSha256", sha);
    });
    // The reply is deleted after finished, so everything needed is copied into the Answer. The
    // lambda is mutable because it moves the request out.
    connect(reply, &QNetworkReply::finished, this, [this, reply, request = std::move(request)]() mutable {
        running_.removeOne(reply);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.error = reply->error();
        a.url = reply->url();
        a.errorText = reply->errorString();
        // Qt reports its transfer time-out with the same error as abort(); aborting_ tells the two
        // apart.
        if (a.error == QNetworkReply::OperationCanceledError)
            (aborting_ ? a.cancelled : a.timedOut) = true;
        if (reply->property("wdCertificate").isValid()) {
            a.certificate = true;
            a.certificateProblem = reply->property("wdCertificate").toString();
            a.certificateSha256 = reply->property("wdSha256").toByteArray();
        }
        if (!a.cancelled) {
            a.body = reply->readAll();
            a.etag = reply->rawHeader("ETag");
        }
        // The retry skips the queue, as this reply's place has just been freed. done is not called
        // for the first try: the caller sees only the last answer.
        if (Transient(a) && !request.retried && !aborting_) {
            request.retried = true;
            Start(std::move(request));
            return;
        }
        Done done = std::move(request.done);
        // done may send again and take the free place itself; StartWaiting comes after it and
        // fills what is left.
        done(a);
        StartWaiting();
    });
}

} // namespace wd::sync
