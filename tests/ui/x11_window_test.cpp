// The main window under a real X server with a real window manager (Xvfb and openbox), driven
// through XTest by xdotool: a held key with the keyboard's auto-repeat on, idle and beside a
// CPU-bound process; Escape after the menu bar had the keyboard; edge and corner drags; the
// place it opens at, also when openbox tells the frame only after the first show.
// Every test is skipped, visibly, where no X server with a window manager can start.
#include "diary/diary_store.h"
#include "fake_dialogs.h"
#include "ui/day_window.h"
#include "ui/diary_part.h"
#include "ui/kal.h"
#include "ui/nav.h"
#include "ui/time_source.h"
#include "ui/year_overview.h"
#include "window_rules/app_state.h"
#include "window_rules/kal_logic.h"
#include "x_session.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wd::test {
namespace {

XRun g_x;

// Runs a shell line of xdotool commands while the window keeps handling its events.
void Drive(const QString& script)
{
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000)) << script.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << script.toStdString() << p.readAllStandardError().toStdString();
}

// The steps the engine makes for a hold of `ms`: one at once, one every 200 ms up to the
// sixth at 1000 ms, then one every 75 ms.
int EngineSteps(qint64 ms)
{
    return ms < 1000 ? 1 + int(ms / 200) : 6 + int((ms - 1000) / 75);
}

// The window the X server sends typed keys to, as xdotool, which types there, sees it.
WId XFocus()
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
    p.waitForFinished();
    return WId(p.readAllStandardOutput().trimmed().toULongLong());
}

// Whether keys typed now reach `w`: the server sends them there and Qt has taken the focus in.
// Qt's "active" is not enough: a dialog counts as active while its parent still has the
// keyboard, and the window manager may hand the keyboard over only after Qt's request.
bool HasTheKeyboard(QWidget* w)
{
    return w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle() && XFocus() == w->winId();
}

// When the window saw the first press and the last release of a key, in X server time.
class KeyTimes : public QObject {
public:
    explicit KeyTimes(int key) : key_(key) { qApp->installEventFilter(this); }
    qint64 held() const { return release_ - press_; }
    bool released() const { return release_ != 0; }
    int presses = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Each event reaches the filter once per receiver; the window is the one that counts.
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && o->isWidgetType()
            && static_cast<QWidget*>(o)->isWindow()) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == key_ && e->type() == QEvent::KeyPress && presses++ == 0)
                press_ = qint64(k->timestamp());
            if (k->key() == key_ && e->type() == QEvent::KeyRelease)
                release_ = qint64(k->timestamp());
        }
        return false;
    }

private:
    int key_;
    qint64 press_ = 0, release_ = 0;
};

class RealWindow : public ::testing::Test {
protected:
    ManualTimeSource clock{QDateTime(QDate(2026, 12, 15), QTime(12, 0))};
    AppState state;
    FakeDialogs dialogs;
    std::unique_ptr<TScherm> scherm;
    TBladerTool* nav = nullptr;

    void SetUp() override
    {
        if (!g_x.noX.empty() && g_x.mustWork)
            GTEST_FAIL() << "no X server with a window manager: " << g_x.noX;
        if (!g_x.noX.empty())
            GTEST_SKIP() << "no X server with a window manager: " << g_x.noX;
        state.texts = SheetTexts::Dutch();
        scherm = std::make_unique<TScherm>(state, clock, dialogs);
        scherm->Clock()->stop();
        nav = new TBladerTool(state, clock, scherm.get());
        scherm->setNavigator(nav);
        scherm->resize(600, 465);
        scherm->show();
        // The first show of the binary can wait for openbox's own start under load: seconds.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scherm.get(), 30000));
        scherm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(scherm.get(), 30000));
        // Framed by the window manager and typed into: what every test here starts from.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return scherm->frameGeometry().top() < scherm->geometry().top() && HasTheKeyboard(scherm.get()); },
            10000));
        QTest::qWait(300); // the window manager's own configure
    }

    void TearDown() override { scherm.reset(); }

    int MonthsFrom(int year, unsigned month) const
    {
        return (state.view.ViewYear - year) * 12 + int(state.view.ViewMonth) - int(month);
    }
};

TEST_F(RealWindow, HoldingAKeyStepsAtTheEnginesPaceIdleAndBusy)
{
    for (const bool busy : {false, true}) {
        // One CPU-bound process per core, so the window really has to wait for its turn.
        std::vector<std::unique_ptr<QProcess>> burners;
        for (int i = 0; busy && i < QThread::idealThreadCount(); ++i) {
            burners.push_back(std::make_unique<QProcess>());
            burners.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            ASSERT_TRUE(burners.back()->waitForStarted());
        }
        state.view.ViewYear = 2000;
        state.view.ViewMonth = 1;
        scherm->Refresh();
        KeyTimes times(Qt::Key_Up);
        // Every step with the engine's own count before it and when it came.
        std::vector<std::pair<qint64, int>> steps;
        QElapsedTimer since;
        since.start();
        const auto c = QObject::connect(&nav->engine(), &StepEngine::stepped,
                                        [&] { steps.emplace_back(since.elapsed(), nav->RepeatCount()); });
        Drive(QStringLiteral("xdotool keydown Up && sleep 2 && xdotool keyup Up"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return times.released(); }, 10000)) << "busy " << busy;
        QObject::disconnect(c);
        for (auto& b : burners) {
            b->kill();
            b->waitForFinished();
        }
        ASSERT_GT(times.held(), 1900) << "busy " << busy;
        // Auto-repeat was on: the server pressed the key again and again.
        EXPECT_GT(times.presses, 10) << "busy " << busy;
        // One hold is one run of the engine: started once, never restarted by a repeat.
        for (std::size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(steps[i].second, int(i)) << "step " << i << ", busy " << busy;
        // Time the timer lost because the machine did not let it run: each late tick delays
        // every one after it, so the engine had that much less of the hold.
        qint64 lost = 0;
        for (std::size_t i = 1; i < steps.size(); ++i) {
            const qint64 pace = i <= 5 ? 200 : 75;
            lost += std::max<qint64>(0, steps[i].first - steps[i - 1].first - pace);
        }
        const int expected = EngineSteps(times.held());
        const int late = expected - EngineSteps(times.held() - lost);
        EXPECT_EQ(MonthsFrom(2000, 1), int(steps.size()));
        EXPECT_LE(MonthsFrom(2000, 1), expected + 1) << "busy " << busy << ", held " << times.held() << " ms";
        EXPECT_GE(MonthsFrom(2000, 1), expected - 1 - late) << "busy " << busy << ", held " << times.held() << " ms";
        EXPECT_FALSE(nav->Timer1()->isActive());
        std::printf("[   INFO   ] %s: held %lld ms, %d presses, %d months (engine: %d, lost to load: %d)\n",
                    busy ? "busy" : "idle", static_cast<long long>(times.held()), times.presses, MonthsFrom(2000, 1),
                    expected, late);
    }
}

TEST_F(RealWindow, AnotherKeyStopsTheHoldAndTheRepeatDoesNotRestartIt)
{
    state.view.ViewYear = 2000;
    state.view.ViewMonth = 1;
    scherm->Refresh();
    const KeyTimes up(Qt::Key_Up);
    Drive(QStringLiteral("xdotool keydown Up && sleep 0.3 && xdotool key shift && sleep 1.5 && xdotool keyup Up"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return up.released(); }, 10000));
    // The steps at 0 and 200 ms, perhaps the one at 400 ms; none after Shift.
    EXPECT_GE(MonthsFrom(2000, 1), 2);
    EXPECT_LE(MonthsFrom(2000, 1), 3);
}

TEST_F(RealWindow, EscapeAfterTheMenuBarHadTheKeyboardEndsTheProgram)
{
    QMenuBar* bar = scherm->menuBar();
    const QPoint bestand = bar->mapToGlobal(bar->actionGeometry(scherm->miBestandTop()->menuAction()).center());
    Drive(QStringLiteral("xdotool mousemove %1 %2 click 1").arg(bestand.x()).arg(bestand.y()));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000));
    // The first Escape closes the open menu and nothing more.
    Drive(QStringLiteral("xdotool key Escape"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10000));
    QTest::qWait(200);
    EXPECT_TRUE(scherm->isVisible());
    Drive(QStringLiteral("xdotool key Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scherm->isVisible(); }, 10000));
}

// A menu opened with the mouse and closed with Escape hands the keyboard back to the sheet:
// Enter opens the day window (not the menu again), Escape there closes it, and the next
// Escape, on the sheet, ends the program.
TEST_F(RealWindow, AfterAMenuClosedEnterOpensTheDayAndEscapeEndsOnlyFromTheSheet)
{
    const QTemporaryDir home;
    auto* diary = new DiaryPart((home.path() + QStringLiteral("/dagboek.sqlite")).toStdString(), scherm.get());
    scherm->SetDiary(diary);
    QMenuBar* bar = scherm->menuBar();
    const QPoint beeld = bar->mapToGlobal(bar->actionGeometry(scherm->miBeeldTop()->menuAction()).center());
    Drive(QStringLiteral("xdotool mousemove %1 %2 click 1").arg(beeld.x()).arg(beeld.y()));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000));
    Drive(QStringLiteral("xdotool key Escape"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 10000));
    // The keyboard is back on the sheet before Enter is typed, however busy the machine is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == scherm->sheetView(); }, 10000));
    Drive(QStringLiteral("xdotool key Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scherm->dayWindow() && scherm->dayWindow()->isVisible(); }, 10000));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasTheKeyboard(scherm->dayWindow()); }, 10000));
    Drive(QStringLiteral("xdotool key Escape"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scherm->dayWindow() || !scherm->dayWindow()->isVisible(); }, 10000));
    QTest::qWait(200);
    EXPECT_TRUE(scherm->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasTheKeyboard(scherm.get()); }, 10000));
    Drive(QStringLiteral("xdotool key Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scherm->isVisible(); }, 10000));
}

TEST_F(RealWindow, EscapeAfterATapOnAltEndsTheProgram)
{
    Drive(QStringLiteral("xdotool key alt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == scherm->menuBar(); }, 10000));
    Drive(QStringLiteral("xdotool key Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scherm->isVisible(); }, 10000));
}

// The year overview opens beside the calendar, not over it, and its keys work as a user presses
// them: the first Tab reaches the team box, and PageUp/PageDown/Home/End step the year (never
// the team) with the team box focused.
TEST_F(RealWindow, YearOverviewOpensBesideAndStepsYearsByKey)
{
    scherm->miGeel()->trigger();
    scherm->yearOverviewItem()->trigger();
    auto* w = scherm->findChild<YearOverview*>();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
    // Typed into, not only active: it counts as active while the calendar has the keyboard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasTheKeyboard(w); }, 10000));
    QTest::qWait(300); // the window manager's own placing
    EXPECT_FALSE(w->frameGeometry().intersects(scherm->frameGeometry()))
        << "overview " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " calendar "
        << scherm->frameGeometry().x() << "," << scherm->frameGeometry().y();
    EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()));
    const int year = w->Year();
    Drive(QStringLiteral("xdotool key Tab"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w->teamBox(); }, 10000));
    Drive(QStringLiteral("xdotool key Next Next"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Year() == year + 2; }, 10000));
    Drive(QStringLiteral("xdotool key Prior"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Year() == year + 1; }, 10000));
    Drive(QStringLiteral("xdotool key End"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Year() == 9999; }, 10000));
    Drive(QStringLiteral("xdotool key Home"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Year() == 1; }, 10000));
    EXPECT_EQ(w->Team(), clYellow);
    EXPECT_EQ(w->teamBox()->currentText(), "ploeg geel");
    if (const QString shots = qEnvironmentVariable("WD_SCREENSHOTS"); !shots.isEmpty()) {
        w->SetYear(2024);
        QTest::qWait(200);
        w->screen()->grabWindow(0).save(shots + "/jaaroverzicht-naast-kalender.png");
    }
}

// A day with 18 entries (12 swaps, 6 extra shifts) opens within the screen, beside the calendar
// where the screen has room, every button in sight; Ctrl+Enter, typed for real, saves an entry.
TEST_F(RealWindow, ABusyDayWindowOpensWithinTheScreenBesideTheCalendar)
{
    const QTemporaryDir home;
    const std::string path = (home.path() + QStringLiteral("/dagboek.sqlite")).toStdString();
    const Date day = MakeDate(2026, 12, 15);
    {
        diary::DiaryStore store(path);
        ASSERT_FALSE(store.SetMyTeam(*TeamOfName("groen")));
        for (int i = 0; i < 18; ++i) {
            DiaryEntry e;
            e.date = day;
            e.kind = i < 12 ? DiaryKind::Swap : DiaryKind::ExtraShift;
            e.shift = i < 12 ? Shift::Night : Shift::Morning;
            e.text = "ruil met collega " + std::to_string(i);
            ASSERT_FALSE(store.Add(e));
        }
    }
    scherm->SetDiary(new DiaryPart(path, scherm.get()));
    const QRect room = scherm->screen()->availableGeometry();
    scherm->move(room.topLeft()); // room to its right
    QTest::qWait(300);
    DayWindow* w = scherm->OpenDayWindow(day);
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 10000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 10000));
    QTest::qWait(300); // the window manager's own placing
    ASSERT_EQ(w->entryList()->topLevelItemCount(), 18);
    EXPECT_TRUE(room.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
                                                   << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    EXPECT_FALSE(w->frameGeometry().intersects(scherm->frameGeometry()));
    for (QPushButton* b : w->findChildren<QPushButton*>())
        EXPECT_TRUE(room.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << b->text().toStdString();
    if (const QString shots = qEnvironmentVariable("WD_SCREENSHOTS"); !shots.isEmpty())
        w->screen()->grabWindow(0).save(shots + "/dagvenster-18-regels.png");

    EntryDialog* d = w->AddEntry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return HasTheKeyboard(d); }, 10000));
    d->textEdit()->setFocus();
    Drive(QStringLiteral(
        "xdotool type 'tandarts' && xdotool key Return && xdotool type 'om 9 uur' && xdotool key ctrl+Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->entryList()->topLevelItemCount() == 19; }, 5000));
    EXPECT_EQ(w->entryList()->topLevelItem(18)->text(3), "tandarts\nom 9 uur");
    w->close();
}

// An import by wendeldag-cli while the calendar runs shows in its marks without a step: the
// file did not exist when the calendar started. Polled for, with a cap far beyond the second
// it should take; the time it took is printed, not judged.
TEST_F(RealWindow, AnImportByTheCommandLineShowsInTheOpenCalendar)
{
    const QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/dagboek.sqlite");
    scherm->SetDiary(new DiaryPart(path.toStdString(), scherm.get()));
    state.view.ViewYear = 2026;
    state.view.ViewMonth = 12;
    scherm->Refresh();
    const QImage before = scherm->sheetImage().copy();
    QFile csv(home.path() + QStringLiteral("/in.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("datum,soort,dienst,uren,tekst\n2026-12-24,Verlof,,,kerst\n2026-12-28,Ruil,N,,\n");
    csv.close();
    QProcess cli;
    cli.start(QStringLiteral(WD_BIN_DIR "/wendeldag-cli"), {"diary", "import", "--diary", path, csv.fileName()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return cli.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(scherm->sheetImage() == before); }, 10000));
    std::printf("the import showed %lld ms after wendeldag-cli ended\n", static_cast<long long>(took.elapsed()));
    EXPECT_EQ(scherm->WordsOfDay(MakeDate(2026, 12, 24)).entries.size(), 1u);
}

// The outer size the proportion keeper gives for an outer width or height.
struct Outer {
    int w, h;
};

TEST_F(RealWindow, EdgeAndCornerDragsEndInProportion)
{
    const QMargins frame(scherm->geometry().left() - scherm->frameGeometry().left(),
                         scherm->geometry().top() - scherm->frameGeometry().top(),
                         scherm->frameGeometry().right() - scherm->geometry().right(),
                         scherm->frameGeometry().bottom() - scherm->geometry().bottom());
    ASSERT_GT(frame.top(), 0) << "openbox frames the window";
    const int a = frame.top() + scherm->menuBar()->height();
    struct Drag {
        const char* what;
        int dx, dy;
        bool corner;
    };
    for (const Drag d : {Drag{"bottom edge", 0, 200, false}, Drag{"corner", 150, 0, true}}) {
        scherm->setGeometry(QRect(QPoint(60, 60), QSize(600, 465)));
        QTest::qWait(600);
        const QRect before = scherm->frameGeometry();
        const QPoint grip
            = d.corner ? QPoint(before.right(), before.bottom() - 1) : QPoint(before.center().x(), before.bottom() - 1);
        const QPoint to = grip + QPoint(d.dx, d.dy);
        Drive(QStringLiteral("xdotool mousemove %1 %2 mousedown 1 && sleep 0.1 && "
                             "xdotool mousemove %3 %4 && sleep 0.1 && xdotool mousemove %5 %6 && sleep 0.6 && "
                             "xdotool mouseup 1")
                  .arg(grip.x())
                  .arg(grip.y())
                  .arg(grip.x() + d.dx / 2)
                  .arg(grip.y() + d.dy / 2)
                  .arg(to.x())
                  .arg(to.y()));
        QTest::qWait(1200); // the window manager's last word, then the keeper's
        const QRect after = scherm->frameGeometry();
        std::printf("[   INFO   ] %s %+d,%+d: client %dx%d -> %dx%d\n", d.what, d.dx, d.dy,
                    before.width() - frame.left() - frame.right(), before.height() - frame.top() - frame.bottom(),
                    scherm->width(), scherm->height());
        if (d.corner) {
            // The width is where the mouse left it; the height follows.
            EXPECT_EQ(after.width(), before.width() + d.dx) << d.what;
            EXPECT_EQ(after.height(), after.width() * 3 / 4 + a) << d.what;
        } else {
            EXPECT_EQ(after.height(), before.height() + d.dy) << d.what;
            EXPECT_EQ(after.width(), after.height() * 4 / 3 - a) << d.what;
        }
        EXPECT_EQ(after.topLeft(), before.topLeft()) << d.what;
    }
}

// Where the window's outer rectangle should open: centred on the screen's free area.
QPoint CentredAt(const QWidget& w)
{
    const QRect avail = w.screen()->availableGeometry();
    const QSize outer = w.frameGeometry().size();
    return {avail.x() + (avail.width() - outer.width()) / 2, avail.y() + (avail.height() - outer.height()) / 2};
}

std::string Placement(const QWidget& w)
{
    const QRect o = w.frameGeometry();
    const QPoint c = CentredAt(w);
    return "outer " + std::to_string(o.width()) + "x" + std::to_string(o.height()) + " at " + std::to_string(o.x())
        + "," + std::to_string(o.y()) + ", centred would be " + std::to_string(c.x()) + "," + std::to_string(c.y());
}

// The main window as the program opens it: centred with the frame openbox puts round it, whether
// openbox told that frame before the first show or only after it.
class Opening : public ::testing::Test {
protected:
    ManualTimeSource clock{QDateTime(QDate(2026, 12, 15), QTime(12, 0))};
    AppState state;
    FakeDialogs dialogs;

    void SetUp() override
    {
        if (!g_x.noX.empty() && g_x.mustWork)
            GTEST_FAIL() << "no X server with a window manager: " << g_x.noX;
        if (!g_x.noX.empty())
            GTEST_SKIP() << "no X server with a window manager: " << g_x.noX;
        state.texts = SheetTexts::Dutch();
    }

    static void ExpectFramedAndCentred(TScherm& w)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return w.frameGeometry().top() < w.geometry().top() && w.frameGeometry().topLeft() == CentredAt(w); },
            5000))
            << Placement(w);
        QTest::qWait(300); // and it stays there
        EXPECT_EQ(w.frameGeometry().topLeft(), CentredAt(w)) << Placement(w);
    }
};

TEST_F(Opening, CentredWithTheFrameTheManagerTold)
{
    TScherm w(state, clock, dialogs);
    w.show();
    ExpectFramedAndCentred(w);
}

TEST_F(Opening, CentredAgainWhenTheManagerAnswersAfterTheFirstShow)
{
    // openbox stopped for real: the question about the frame and the map wait in its queue.
    const auto pid = pid_t(g_x.session->managerPid());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};
    TScherm w(state, clock, dialogs);
    w.show();
    QTest::qWait(200);
    EXPECT_EQ(w.frameGeometry(), w.geometry()) << "not framed while openbox stands still";
    ::kill(pid, SIGCONT);
    ExpectFramedAndCentred(w);
}

} // namespace
} // namespace wd::test

int main(int argc, char** argv)
{
    return wd::test::RunTestsOnX(argc, argv, wd::test::XSession::Manager::Openbox, wd::test::g_x);
}
