/*
 * Walks a CalDAV server in three PROPFIND steps, each started from the answer callback of the one
 * before: AskPrincipal, AskHome, AskCalendars. Results stay in members, and Finished ends a run on
 * success and failure alike, so a listener has to look at Error() first. MakeCalendar is a second
 * run that builds on the home_ found by Start. Each callback stores its answer in last_ before
 * judging it, so LastAnswer() is there after a failure too.
 */
#include "discovery.h"

#include "dav_xml.h"
#include "plan.h"

namespace wd::sync {

Discovery::Discovery(Account account, QObject* parent)
    : QObject(parent), client_(new DavClient(std::move(account), this))
{ }

// The error is set before the signal goes out, because a directly connected slot reads Error()
// during the emit.
void Discovery::Fail(const QString& error)
{
    error_ = error;
    emit Finished();
}

void Discovery::Propfind(const QUrl& url, const QByteArray& body, const QByteArray& depth, DavClient::Done done)
{
    client_->Send("PROPFIND", url, body, {{"Content-Type", "application/xml; charset=utf-8"}, {"Depth", depth}},
                  std::move(done));
}

void Discovery::Start()
{
    error_.clear();
    calendars_.clear();
    AskPrincipal(client_->TheAccount().url, false);
}

void Discovery::AskPrincipal(const QUrl& url, bool wellKnown)
{
    Propfind(url, PropfindPrincipal(), "0", [this, url, wellKnown](const Answer& a) {
        last_ = a;
        const Account& account = client_->TheAccount();
        // These answers end the search at once. Any other answer without a principal, even a 404
        // or unreadable XML, still leads to the well-known path.
        if (a.status == 401 || a.status == 0 || a.certificate)
            return Fail(Explain(a, account));
        const auto ms = a.status == 207 ? ParseMultistatus(a.body) : std::nullopt;
        QString principal;
        if (ms)
            for (const DavResponse& r : ms->responses)
                if (!r.principal.isEmpty())
                    principal = r.principal;
        if (!principal.isEmpty())
            return AskHome(a.url.resolved(QUrl(principal)));
        // The leading slash replaces the whole path, so /dav/anna/ becomes /.well-known/caldav on
        // the same host. The flag allows this retry once; without it a server that names no
        // principal would be asked again and again.
        if (!wellKnown)
            return AskPrincipal(url.resolved(QUrl(QStringLiteral("/.well-known/caldav"))), true);
        Fail(QStringLiteral("op %1 is geen CalDAV-agenda te vinden; geef het adres van de agenda zelf op")
                 .arg(account.url.toString()));
    });
}

void Discovery::AskHome(const QUrl& principal)
{
    Propfind(principal, PropfindHome(), "0", [this, principal](const Answer& a) {
        last_ = a;
        if (a.status != 207)
            return Fail(Explain(a, client_->TheAccount()));
        const auto ms = ParseMultistatus(a.body);
        if (ms)
            for (const DavResponse& r : ms->responses)
                if (!r.calendarHome.isEmpty())
                    home_ = a.url.resolved(QUrl(r.calendarHome));
        if (home_.isEmpty())
            return Fail(
                QStringLiteral("de server noemt geen plaats voor agenda's van %1").arg(client_->TheAccount().user));
        AskCalendars();
    });
}

void Discovery::AskCalendars()
{
    // Depth 1 covers the home and its direct members; entries that are not calendars are skipped
    // below.
    Propfind(home_, PropfindCalendars(), "1", [this](const Answer& a) {
        last_ = a;
        if (a.status != 207)
            return Fail(Explain(a, client_->TheAccount()));
        QString why;
        const auto ms = ParseMultistatus(a.body, &why);
        if (!ms)
            return Fail(QStringLiteral("het antwoord van de server is geen geldige WebDAV-XML (%1)").arg(why));
        for (const DavResponse& r : ms->responses) {
            if (!r.calendar)
                continue;
            CalendarInfo info;
            info.url = home_.resolved(QUrl(r.href));
            info.name = r.displayName;
            // A path ending in a slash has an empty last section, so the one before it is taken:
            // /dav/werk/ gives "werk".
            if (info.name.isEmpty())
                info.name = info.url.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -2, -2);
            // A server that lists no components states no limit, so the calendar counts as taking
            // events.
            info.events = r.components.isEmpty() || r.components.contains(QStringLiteral("VEVENT"));
            calendars_.push_back(info);
        }
        emit Finished();
    });
}

void Discovery::MakeCalendar()
{
    error_.clear();
    TryMake(1);
}

// Tries one name per call, n from 1 to 9; when the ninth is taken too, its answer goes to Fail.
void Discovery::TryMake(int n)
{
    const QString segment = n == 1 ? QStringLiteral("wendeldag/") : QStringLiteral("wendeldag-%1/").arg(n);
    // Without a closing slash, resolving would replace the last segment: /dav/anna would give
    // /dav/wendeldag/ instead of /dav/anna/wendeldag/.
    QUrl home = home_;
    if (!home.path().endsWith(QLatin1Char('/')))
        home.setPath(home.path() + QLatin1Char('/'));
    const QUrl url = home.resolved(QUrl(segment));
    client_->Send("MKCALENDAR", url, MakeCalendarBody(QStringLiteral("Wendeldag")),
                  {{"Content-Type", "application/xml; charset=utf-8"}}, [this, url, n](const Answer& a) {
                      last_ = a;
                      if (a.status == 201 || a.status == 200 || a.status == 204) {
                          made_ = url;
                          return void(emit Finished());
                      }
                      // Taken already (405, or 409 on some servers): the next name.
                      if ((a.status == 405 || a.status == 409) && n < 9)
                          return TryMake(n + 1);
                      Fail(Explain(a, client_->TheAccount()));
                  });
}

} // namespace wd::sync
