// "Synchroniseren…": set up and run from the window against a real Radicale; the calendar's
// event loop keeps running throughout (the window never waits on the network).
#include "radicale.h"
#include "sync/settings.h"
#include "ui/sync_window.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Saves a picture of the window for the notes when WD_SHOTS names a folder.
void Shot(QWidget* w, const char* name)
{
    const QByteArray dir = qgetenv("WD_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
}

// Waits, bounded by count, until done() holds; the event loop runs meanwhile.
template <typename F> bool Until(F done)
{
    for (int i = 0; i < 600 && !done(); ++i)
        QTest::qWait(50);
    return done();
}

TEST(SyncWindow, SetsUpFindsTheCalendarsAndSyncsWithoutBlocking)
{
    if (!QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/radicale")))
        GTEST_SKIP() << "radicale is not installed";
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"); // no real keyring
    Radicale server;
    ASSERT_TRUE(server.Up());
    QTemporaryDir home;
    const std::filesystem::path diary = home.filePath(QStringLiteral("dagboek.sqlite")).toStdString();
    wd::SyncWindow window(diary);
    window.Open();
    EXPECT_FALSE(std::filesystem::exists(wd::sync::SettingsPath(diary))) << "opening writes nothing";
    window.serverEdit()->setText(server.Url());
    window.userEdit()->setText(QStringLiteral("anna"));
    window.passwordEdit()->setText(QStringLiteral("fout"));
    window.findButton()->click();
    ASSERT_TRUE(Until([&] { return window.findButton()->isEnabled(); }));
    EXPECT_FALSE(window.saveButton()->isEnabled()) << "a refused password finds nothing to save";

    window.passwordEdit()->setText(server.Password());
    window.findButton()->click();
    ASSERT_TRUE(Until([&] { return window.saveButton()->isEnabled(); }));
    EXPECT_EQ(window.calendarBox()->itemText(0), QStringLiteral("Nieuwe agenda \"Wendeldag\""));
    // The team, not the diary: no diary exists here.
    window.findChildren<QRadioButton*>()[1]->setChecked(true);
    Shot(&window, "sync-setup.png");

    QSignalSpy finished(&window, &wd::SyncWindow::Finished);
    window.saveButton()->click();
    // The event loop turns while the sync runs: a timer of the calendar keeps firing.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    ASSERT_TRUE(Until([&] { return window.Syncing() || finished.count() > 0; }));
    if (window.progress() && window.progress()->isVisible())
        Shot(window.progress(), "sync-progress.png");
    ASSERT_TRUE(Until([&] { return finished.count() > 0; }));
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(window.resultLabel()->text().contains(QStringLiteral("gelukt")))
        << window.resultLabel()->text().toStdString();
    Shot(&window, "sync-result.png");
    const auto loaded = wd::sync::LoadSettings(wd::sync::SettingsPath(diary));
    ASSERT_EQ(loaded.state, wd::sync::SettingsState::Read);
    EXPECT_TRUE(loaded.settings.lastOk);
    EXPECT_FALSE(Ours(server.Read(loaded.settings.collection)).empty());
    // A change saved later (here: the settings' team, as a diary change would change the events)
    // reaches the server by itself, with no dialog and no question: the password of this session.
    {
        QFile f(QString::fromStdString(wd::sync::SettingsPath(diary).string()));
        f.open(QIODevice::ReadOnly);
        QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        o.insert(QStringLiteral("team"), QStringLiteral("wit"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QJsonDocument(o).toJson());
    }
    window.SyncSoon();
    window.SyncSoon(); // a burst of saves makes one run
    ASSERT_TRUE(Until([&] { return finished.count() > 1; }));
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(window.progress() && window.progress()->isVisible());
    const Events after = Ours(server.Read(loaded.settings.collection));
    ASSERT_FALSE(after.empty());
    for (const auto& [uid, e] : after)
        EXPECT_EQ(e.marker, QStringLiteral("Wendeldag ploeg wit")) << uid.toStdString();
    QFile settings(QString::fromStdString(wd::sync::SettingsPath(diary).string()));
    settings.open(QIODevice::ReadOnly);
    EXPECT_FALSE(settings.readAll().contains(server.Password().toUtf8())) << "no password in the settings";
}

} // namespace
