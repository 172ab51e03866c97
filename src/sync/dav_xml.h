#pragma once
// WebDAV and CalDAV XML (RFC 4918, 4791, 6578): the bodies this program sends and the
// multistatus answers it reads, through Qt's stream reader. No network here.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace wd::sync {

// One <response> of a multistatus, with the properties a propstat of status 2xx gave.
struct DavResponse {
    QString href;    // as the server wrote it
    int status = 0;  // the response's own status line, when it has one (a removed member)
    QByteArray etag; // with its quotes, as If-Match wants it
    bool collection = false;
    bool calendar = false;
    QString displayName;
    QStringList components;  // supported-calendar-component-set: "VEVENT", ...
    QString principal;       // current-user-principal
    QString calendarHome;    // calendar-home-set (the first)
    QByteArray calendarData; // UTF-8
};

struct Multistatus {
    std::vector<DavResponse> responses;
};

// nullopt when the text is not a well-formed multistatus; why says what is wrong.
std::optional<Multistatus> ParseMultistatus(const QByteArray& xml, QString* why = nullptr);

// PROPFIND bodies.
QByteArray PropfindEtags();     // getetag, resourcetype
QByteArray PropfindPrincipal(); // current-user-principal
QByteArray PropfindHome();      // calendar-home-set
QByteArray PropfindCalendars(); // resourcetype, displayname, supported components
// calendar-multiget of these hrefs (as the server wrote them), asking getetag and calendar-data.
QByteArray Multiget(const QStringList& hrefs);
// MKCALENDAR of an event calendar with that display name.
QByteArray MakeCalendarBody(const QString& displayName);

} // namespace wd::sync
