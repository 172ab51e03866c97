/*
 * Reads, writes and deletes one password per key by running a QtKeychain job to its end. Run does
 * the waiting and turns the job's error into a state; the callers add the key and the text.
 */
#include "secret.h"

#include <QDBusConnection>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace wd::sync {

namespace {

const QString kService = QStringLiteral("wendeldag");

Secret NoStore()
{
    Secret s;
    s.state = SecretState::NoStore;
    s.problem = QStringLiteral("deze computer heeft geen sleutelbos voor wachtwoorden (Secret Service); het "
                               "wachtwoord wordt elke keer gevraagd");
    return s;
}

Secret Run(QKeychain::Job& job)
{
    // Without a session bus there is no Secret Service to ask; asking would try to start one.
    if (!QDBusConnection::sessionBus().isConnected())
        return NoStore();
    // The jobs live on the caller's stack, and ReadSecret still takes the text from its job after
    // Run, so the job must not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a password in a plain file
    QEventLoop loop;
    // Connected before the start, so that the finish cannot be missed. Other events of the thread
    // are handled while exec() waits, so code of the caller may be entered again.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    Secret s;
    switch (job.error()) {
    case QKeychain::NoError: s.state = SecretState::Found; break;
    case QKeychain::EntryNotFound: s.state = SecretState::Missing; break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return NoStore();
    default:
        s.state = SecretState::Failed;
        s.problem = QStringLiteral("de sleutelbos geeft het wachtwoord niet: %1").arg(job.errorString());
        break;
    }
    return s;
}

} // namespace

Secret ReadSecret(const QString& key)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    Secret s = Run(job);
    if (s.state == SecretState::Found)
        s.password = job.textData();
    return s;
}

// Success comes back as state Found, with the password field left empty.
Secret WriteSecret(const QString& key, const QString& password)
{
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(password);
    Secret s = Run(job);
    // Run words its message for reading, so a failed write gets its own.
    if (s.state == SecretState::Failed)
        s.problem = QStringLiteral("de sleutelbos bewaart het wachtwoord niet: %1").arg(job.errorString());
    return s;
}

void DeleteSecret(const QString& key)
{
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    Run(job);
}

} // namespace wd::sync
