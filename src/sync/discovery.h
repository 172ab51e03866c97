#pragma once
// Finding the user's calendars from a server address: the principal (current-user-principal,
// through /.well-known/caldav when the address itself does not say), its calendar home
// (calendar-home-set) and the calendars in it; and making a calendar "Wendeldag" there.
#include "dav_client.h"

#include <QObject>
#include <vector>

namespace wd::sync {

struct CalendarInfo {
    QUrl url;
    QString name;       // the display name, else the last path segment
    bool events = true; // takes VEVENT
};

class Discovery : public QObject {
    Q_OBJECT
public:
    // account.url: the server's address, as the user gave it.
    explicit Discovery(Account account, QObject* parent = nullptr);

    void Start();
    // MKCALENDAR "Wendeldag" in the home found (wendeldag/, or wendeldag-2/ ... when taken).
    void MakeCalendar();

    const QString& Error() const { return error_; }
    const QUrl& Home() const { return home_; }
    const std::vector<CalendarInfo>& Calendars() const { return calendars_; }
    const QUrl& Made() const { return made_; } // after MakeCalendar
    const Answer& LastAnswer() const { return last_; }

signals:
    void Finished();

private:
    void AskPrincipal(const QUrl& url, bool wellKnown);
    void AskHome(const QUrl& principal);
    void AskCalendars();
    void TryMake(int n);
    void Fail(const QString& error);
    void Propfind(const QUrl& url, const QByteArray& body, const QByteArray& depth, DavClient::Done done);

    DavClient* client_;
    QString error_;
    QUrl home_;
    QUrl made_;
    Answer last_;
    std::vector<CalendarInfo> calendars_;
};

} // namespace wd::sync
