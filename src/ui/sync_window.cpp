/*
 * Lets the user link the diary to a calendar on a server and runs the synchronisation, on two
 * stacked pages, set-up and summary. Find collects the server's calendars, Save takes one or has
 * one made, and Saved writes the settings and asks for a first run; the save button comes on only
 * after a search, which keeps that order. The button and the delayed timer both lead to Run, which
 * creates syncer_, and Ran clears it again when the syncer reports the end. A syncer_ that is set
 * therefore means a run is busy, and both ways in check it first.
 */
#include "sync_window.h"

#include "qt_text/qt_text.h"
#include "sync/discovery.h"
#include "sync/secret.h"
#include "sync/syncer.h"
#include "window_rules/today.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace wd {

// settingsPath_ is worked out from diary_, not from the parameter that has been moved from, so
// diary_ must stay declared before it in the class.
SyncWindow::SyncWindow(std::filesystem::path diary, QWidget* parent)
    : QDialog(parent), diary_(std::move(diary)), settingsPath_(sync::SettingsPath(diary_))
{
    setWindowTitle(QStringLiteral("Synchroniseren"));
    setModal(false);
    // ShowSetup and ShowSummary pick a page by number, so the set-up page has to be added first
    // (0) and the summary second (1).
    pages_ = new QStackedWidget(this);

    // Set-up.
    auto* setup = new QWidget(pages_);
    auto* form = new QFormLayout;
    server_ = new QLineEdit(setup);
    server_->setPlaceholderText(QStringLiteral("https://cloud.example.nl/remote.php/dav"));
    user_ = new QLineEdit(setup);
    password_ = new QLineEdit(setup);
    password_->setEchoMode(QLineEdit::Password);
    find_ = new QPushButton(QStringLiteral("Agenda's &zoeken"), setup);
    calendars_ = new QComboBox(setup);
    calendars_->setEnabled(false);
    mine_ = new QRadioButton(QStringLiteral("&Mijn diensten (met het dagboek)"), setup);
    team_ = new QRadioButton(QStringLiteral("&Ploeg:"), setup);
    teamBox_ = new QComboBox(setup);
    teamBox_->addItems(TeamNameList()); // item i is Teams[i]
    teamBox_->setAccessibleName(QStringLiteral("Ploeg"));
    auto* what = new QButtonGroup(setup);
    what->addButton(mine_);
    what->addButton(team_);
    mine_->setChecked(true);
    auto* teamRow = new QHBoxLayout;
    teamRow->addWidget(team_);
    teamRow->addWidget(teamBox_);
    teamRow->addStretch();
    back_ = new QSpinBox(setup);
    // The range goes before the value: a spin box starts out with 0 to 99 and clamps setValue to
    // the range it has at that moment.
    back_->setRange(0, sync::kMaxSyncMonths);
    back_->setValue(sync::kDefaultMonthsBack);
    back_->setSuffix(QStringLiteral(" maanden terug"));
    ahead_ = new QSpinBox(setup);
    ahead_->setRange(0, sync::kMaxSyncMonths);
    ahead_->setValue(sync::kDefaultMonthsAhead);
    ahead_->setSuffix(QStringLiteral(" maanden vooruit"));
    // Without a text and hidden until a search fails on a certificate; Found then fills it in, and
    // AccountFromForm takes a visible, ticked box as the user's consent.
    pin_ = new QCheckBox(setup);
    pin_->setVisible(false);
    setupMessage_ = new QLabel(setup);
    setupMessage_->setWordWrap(true);
    setupMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    save_ = new QPushButton(QStringLiteral("&Opslaan en synchroniseren"), setup);
    save_->setEnabled(false);
    form->addRow(QStringLiteral("&Server:"), server_);
    form->addRow(QStringLiteral("&Gebruiker:"), user_);
    form->addRow(QStringLiteral("&Wachtwoord:"), password_);
    form->addRow(QString(), find_);
    form->addRow(QStringLiteral("&Agenda:"), calendars_);
    form->addRow(QStringLiteral("Inhoud:"), mine_);
    form->addRow(QString(), teamRow);
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(back_);
    periodRow->addWidget(ahead_);
    form->addRow(QStringLiteral("Periode:"), periodRow);
    auto* setupLayout = new QVBoxLayout(setup);
    setupLayout->addLayout(form);
    setupLayout->addWidget(pin_);
    setupLayout->addWidget(setupMessage_);
    setupLayout->addStretch();
    setupLayout->addWidget(save_, 0, Qt::AlignRight);
    pages_->addWidget(setup);

    // Summary.
    auto* summary = new QWidget(pages_);
    where_ = new QLabel(summary);
    where_->setWordWrap(true);
    result_ = new QLabel(summary);
    result_->setWordWrap(true);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    syncNow_ = new QPushButton(QStringLiteral("&Nu synchroniseren"), summary);
    change_ = new QPushButton(QStringLiteral("&Instellingen wijzigen…"), summary);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(change_);
    buttons->addStretch();
    buttons->addWidget(syncNow_);
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addWidget(where_);
    summaryLayout->addWidget(result_);
    summaryLayout->addStretch();
    summaryLayout->addLayout(buttons);
    pages_->addWidget(summary);

    auto* close = new QDialogButtonBox(this);
    close->addButton(QStringLiteral("S&luiten"), QDialogButtonBox::RejectRole);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(close);
    resize(520, 420);

    soon_ = new QTimer(this);
    soon_->setSingleShot(true);
    soon_->setInterval(3000); // one run for a burst of saves
    // The settings are read from the file here, so a delayed run also works when the window has
    // not been opened. It must not disturb the user: with ask false, a password that is neither
    // stored nor kept for the session means no run, and quiet leaves out the progress window.
    connect(soon_, &QTimer::timeout, this, [this] {
        const sync::LoadedSettings loaded = sync::LoadSettings(settingsPath_);
        if (loaded.state != sync::SettingsState::Read || syncer_)
            return;
        settings_ = loaded.settings;
        setUp_ = true;
        if (const auto password = PasswordFor(settings_, false))
            Run(*password, true);
    });
    connect(find_, &QPushButton::clicked, this, &SyncWindow::Find);
    connect(save_, &QPushButton::clicked, this, &SyncWindow::Save);
    connect(syncNow_, &QPushButton::clicked, this, &SyncWindow::SyncNow);
    connect(change_, &QPushButton::clicked, this, &SyncWindow::ShowSetup);
    // Other account details make the calendars found so far doubtful, so a new search is needed
    // before saving. textEdited is sent for typing only: setText in ShowSetup and clear in Saved
    // do not come through here.
    for (QLineEdit* e : {server_, user_, password_})
        connect(e, &QLineEdit::textEdited, this, [this] {
            save_->setEnabled(false);
            calendars_->setEnabled(false);
        });
}

SyncWindow::~SyncWindow() = default;

// Reads the file anew at each opening. Only settings that could be read lead to the summary; the
// reason for an unusable file is set after ShowSetup, on the page the user then sees.
void SyncWindow::Open()
{
    const sync::LoadedSettings loaded = sync::LoadSettings(settingsPath_);
    setUp_ = loaded.state == sync::SettingsState::Read;
    if (setUp_)
        settings_ = loaded.settings;
    if (setUp_)
        ShowSummary();
    else {
        ShowSetup();
        if (loaded.state == sync::SettingsState::Unusable)
            setupMessage_->setText(loaded.problem);
    }
    show();
    raise();
    activateWindow();
}

// Fills the form from the saved settings, if there are any; otherwise the fields keep what they
// hold. The password is not filled in, so it has to be typed before Find accepts the form.
void SyncWindow::ShowSetup()
{
    if (setUp_) {
        server_->setText(settings_.server);
        user_->setText(settings_.user);
        (settings_.team.isEmpty() ? mine_ : team_)->setChecked(true);
        if (!settings_.team.isEmpty())
            teamBox_->setCurrentText(settings_.team);
        back_->setValue(settings_.monthsBack);
        ahead_->setValue(settings_.monthsAhead);
    }
    pages_->setCurrentIndex(0);
    server_->setFocus();
}

void SyncWindow::ShowSummary()
{
    where_->setText(QStringLiteral("%1 naar de agenda %2 (gebruiker %3), %4 maanden terug en %5 vooruit.")
                        .arg(sync::CalendarName(settings_), settings_.collection, settings_.user)
                        .arg(settings_.monthsBack)
                        .arg(settings_.monthsAhead));
    // lastTime stays empty until Ran has recorded a first outcome. The three texts below go into
    // one arg call, so a percent sign followed by a digit in lastResult is not taken for a place
    // to fill.
    if (settings_.lastTime.isEmpty())
        result_->setText(QStringLiteral("Nog niet gesynchroniseerd."));
    else
        result_->setText(
            QStringLiteral("Laatste keer (%1): %2 — %3")
                .arg(QDateTime::fromString(settings_.lastTime, Qt::ISODate).toString(QStringLiteral("d-M-yyyy HH:mm")),
                     settings_.lastOk ? QStringLiteral("gelukt") : QStringLiteral("mislukt"), settings_.lastResult));
    pages_->setCurrentIndex(1);
    syncNow_->setFocus();
}

sync::Account SyncWindow::AccountFromForm() const
{
    sync::Account a;
    a.url = QUrl::fromUserInput(server_->text().trimmed());
    a.user = user_->text().trimmed();
    a.password = password_->text();
    // A certificate ticked just now goes first. The saved pin is reused only while the host typed
    // is that of the saved collection, so consent given for one server does not carry over to
    // another.
    if (pin_->isVisible() && pin_->isChecked())
        a.pin = offeredPin_;
    else if (setUp_ && a.url.host() == QUrl(settings_.collection).host())
        a.pin = settings_.pin;
    return a;
}

void SyncWindow::Find()
{
    const sync::Account a = AccountFromForm();
    // fromUserInput may turn what was typed into an ftp or file address, which is valid too; hence
    // the separate checks on host and scheme.
    if (!a.url.isValid() || a.url.host().isEmpty() || (a.url.scheme() != u"https" && a.url.scheme() != u"http")) {
        setupMessage_->setText(QStringLiteral("Geef het adres van de server, zoals https://cloud.example.nl."));
        return;
    }
    if (a.user.isEmpty() || a.password.isEmpty()) {
        setupMessage_->setText(QStringLiteral("Geef gebruikersnaam en wachtwoord."));
        return;
    }
    // The discovery object outlives its search, because Save uses it to make a calendar and Saved
    // reads the outcome from it. It is replaced only here, at the next search.
    if (discovery_)
        discovery_->deleteLater();
    discovery_ = new sync::Discovery(a, this);
    connect(discovery_, &sync::Discovery::Finished, this, &SyncWindow::Found);
    find_->setEnabled(false);
    setupMessage_->setText(QStringLiteral("Zoeken…"));
    discovery_->Start();
}

void SyncWindow::Found()
{
    find_->setEnabled(true);
    if (!discovery_)
        return;
    const sync::Answer& last = discovery_->LastAnswer();
    if (!discovery_->Error().isEmpty()) {
        setupMessage_->setText(discovery_->Error() + QLatin1Char('.'));
        // When the failure comes with a certificate, its fingerprint is offered for acceptance.
        // The box is unticked each time, so consent for an earlier certificate does not count for
        // this one; the user ticks it and searches again.
        if (last.certificate && !last.certificateSha256.isEmpty()) {
            offeredPin_ = last.certificateSha256;
            pin_->setText(
                QStringLiteral("Ik vertrouw dit certificaat (SHA-256 %1)").arg(sync::Fingerprint(offeredPin_)));
            pin_->setChecked(false);
            pin_->setVisible(true);
        }
        return;
    }
    calendars_->clear();
    // Empty data marks the entry for a new calendar; Save and Saved recognise it by that, not by
    // its text or place.
    calendars_->addItem(QStringLiteral("Nieuwe agenda \"Wendeldag\""), QString());
    int chosen = 0;
    for (const sync::CalendarInfo& c : discovery_->Calendars()) {
        if (!c.events)
            continue;
        calendars_->addItem(c.name, c.url.toString());
        // The saved collection wins wherever it stands; the name counts only while nothing is
        // chosen. With Work, Wendeldag and the saved calendar in that order, chosen goes from 0 to
        // 2 and then to 3. If nothing matches it stays 0, the new calendar.
        if (c.url.toString() == settings_.collection || (chosen == 0 && c.name == u"Wendeldag"))
            chosen = calendars_->count() - 1;
    }
    calendars_->setCurrentIndex(chosen);
    calendars_->setEnabled(true);
    save_->setEnabled(true);
    // One less than the count, since the entry for a new calendar was not found on the server.
    setupMessage_->setText(
        QStringLiteral("%1 agenda('s) gevonden. Kies er een, of een nieuwe.").arg(calendars_->count() - 1));
    calendars_->setFocus();
}

void SyncWindow::Save()
{
    if (!discovery_)
        return;
    save_->setEnabled(false);
    if (calendars_->currentData().toString().isEmpty()) {
        // Searching and making a calendar both end in Finished, so the signal is led from Found to
        // Saved first. Dropping the old connections also keeps a second attempt from calling Saved
        // twice.
        disconnect(discovery_, &sync::Discovery::Finished, this, nullptr);
        connect(discovery_, &sync::Discovery::Finished, this, &SyncWindow::Saved);
        setupMessage_->setText(QStringLiteral("De agenda \"Wendeldag\" maken…"));
        discovery_->MakeCalendar();
        return;
    }
    Saved();
}

void SyncWindow::Saved()
{
    save_->setEnabled(true);
    QString collection = calendars_->currentData().toString();
    // Still empty means that MakeCalendar has just ended: its error stops the saving here,
    // otherwise the address of the new calendar is used.
    if (collection.isEmpty()) {
        if (!discovery_ || !discovery_->Error().isEmpty()) {
            setupMessage_->setText(QStringLiteral("De agenda \"Wendeldag\" kan niet gemaakt worden: %1.")
                                       .arg(discovery_ ? discovery_->Error() : QString()));
            return;
        }
        collection = discovery_->Made().toString();
    }
    const sync::Account a = AccountFromForm();
    // Starting from the existing settings keeps what the form does not show, such as the outcome
    // of the last run.
    sync::SyncSettings s = setUp_ ? settings_ : sync::SyncSettings{};
    s.server = a.url.toString();
    s.user = a.user;
    s.collection = collection;
    // An empty team stands for the user's own shifts; ShowSetup reads it back in the same way.
    s.team = team_->isChecked() ? teamBox_->currentText() : QString();
    s.monthsBack = back_->value();
    s.monthsAhead = ahead_->value();
    s.pin = a.pin;
    // The key is derived from s, so the account fields must be filled in before this.
    const sync::Secret stored = sync::WriteSecret(sync::SecretKey(s), a.password);
    QString note;
    if (stored.state != sync::SecretState::Found) {
        sessionPassword_ = a.password; // asked again at the next start of the calendar
        note = stored.problem;
    }
    // settings_ and setUp_ change only after the file has been written; on failure the window goes
    // on with the set-up it had.
    if (const auto why = sync::SaveSettings(settingsPath_, s)) {
        setupMessage_->setText(*why);
        return;
    }
    settings_ = s;
    setUp_ = true;
    // The field is no longer needed: the password is now in the store or in sessionPassword_,
    // where PasswordFor finds it for the run below.
    password_->clear();
    ShowSummary();
    if (!note.isEmpty())
        result_->setText(note + QLatin1Char('.'));
    SyncNow();
}

// Tries the password store, then the password kept for this session, and only then asks, if ask
// allows it. Nothing is returned when the user cancels or leaves the field empty, and the callers
// then start no run.
std::optional<QString> SyncWindow::PasswordFor(const sync::SyncSettings& s, bool ask)
{
    const sync::Secret secret = sync::ReadSecret(sync::SecretKey(s));
    if (secret.state == sync::SecretState::Found)
        return secret.password;
    if (!sessionPassword_.isEmpty())
        return sessionPassword_;
    if (!ask)
        return std::nullopt;
    bool ok = false;
    const QString why = secret.problem.isEmpty() ? QString() : secret.problem + QStringLiteral(".\n");
    const QString typed = QInputDialog::getText(
        this, QStringLiteral("Wachtwoord"),
        why + QStringLiteral("Wachtwoord voor %1 op %2:").arg(s.user, QUrl(s.collection).host()), QLineEdit::Password,
        QString(), &ok);
    if (!ok || typed.isEmpty())
        return std::nullopt;
    // Without a store the typed password is kept for the session; in the other cases it serves
    // this one run.
    if (secret.state == sync::SecretState::NoStore)
        sessionPassword_ = typed;
    return typed;
}

// Each call starts the three seconds again: saves at 0, 1 and 2 seconds give one run at 5. A busy
// run works with what it gathered at its start, so a save meanwhile is noted in again_ and Ran
// starts the timer for it.
void SyncWindow::SyncSoon()
{
    if (syncer_)
        again_ = true;
    else
        soon_->start();
}

void SyncWindow::SyncNow()
{
    if (syncer_ || !setUp_)
        return;
    const auto password = PasswordFor(settings_);
    if (!password)
        return;
    Run(*password, false);
}

void SyncWindow::Run(const QString& password, bool quiet)
{
    const sync::Period period = sync::SyncPeriod(settings_, SystemToday());
    QString why;
    // Gathers what the calendar should hold before any syncer exists; if that fails, only the
    // reason is shown and syncer_ stays empty, so a later run can still start.
    auto wanted = sync::WantedFor(settings_, diary_, period, &why);
    if (!wanted) {
        result_->setText(why + QLatin1Char('.'));
        return;
    }
    syncer_ = new sync::Syncer({QUrl(settings_.collection), settings_.user, password, settings_.pin, 30000},
                               std::move(*wanted), false, this);
    connect(syncer_, &sync::Syncer::Finished, this, &SyncWindow::Ran);
    syncNow_->setEnabled(false);
    result_->setText(QStringLiteral("Bezig…"));
    if (quiet) {
        syncer_->Start();
        return;
    }
    // A range of 0 to 0 shows a busy bar while the amount of work is unknown; the first Progress
    // with a total above zero turns it into a real count.
    progress_ = new QProgressDialog(QStringLiteral("De agenda lezen…"), QStringLiteral("Annuleren"), 0, 0, this);
    progress_->setWindowTitle(QStringLiteral("Synchroniseren"));
    progress_->setWindowModality(Qt::NonModal); // the calendar stays usable meanwhile
    progress_->setMinimumDuration(0);
    progress_->setMinimumWidth(360);
    // Reaching the maximum would otherwise reset and hide the dialog; Ran does the closing, once
    // the syncer has finished.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(progress_, &QProgressDialog::canceled, syncer_, &sync::Syncer::Cancel);
    connect(syncer_, &sync::Syncer::Progress, progress_, [this](int done, int total) {
        if (!progress_ || total == 0)
            return;
        progress_->setMaximum(total);
        progress_->setValue(done);
        progress_->setLabelText(QStringLiteral("Synchroniseren: %1 van %2 wijzigingen").arg(done).arg(total));
    });
    progress_->show();
    // Started last, when all connections are in place, so no signal of the run is missed.
    syncer_->Start();
}

void SyncWindow::Ran()
{
    if (!syncer_)
        return;
    // The result is copied out before the syncer is let go. This slot is called from the syncer's
    // own signal, so it is removed with deleteLater, not at once; clearing the pointer allows the
    // next run.
    const sync::SyncResult r = syncer_->Result();
    syncer_->deleteLater();
    syncer_ = nullptr;
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
    }
    const QString summary = sync::Summary(r);
    settings_.lastTime = QDateTime::currentDateTime().toString(Qt::ISODate);
    settings_.lastOk = r.done;
    // A failed run keeps its summary in brackets after the error, so the window still shows both.
    settings_.lastResult = r.done ? summary : r.error + QStringLiteral(" (") + summary + QLatin1Char(')');
    // The result only matters to the window; a settings file that cannot be written now keeps
    // the set-up it had.
    sync::SaveSettings(settingsPath_, settings_);
    syncNow_->setEnabled(true);
    ShowSummary();
    emit Finished();
    // A save came in during the run: the flag is cleared and the usual delay leads to another run.
    if (again_) {
        again_ = false;
        soon_->start();
    }
}

} // namespace wd
