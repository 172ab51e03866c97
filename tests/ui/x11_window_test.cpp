// The main window under a real X server with a real window manager (Xvfb and openbox), driven
// through XTest by xdotool: a held key with the keyboard's auto-repeat on, idle and beside a
// CPU-bound process; Escape after the menu bar had the keyboard; edge and corner drags.
// Every test is skipped, visibly, where no X server with a window manager can start.
#include "fake_dialogs.h"
#include "ui/kal.h"
#include "ui/nav.h"
#include "ui/time_source.h"
#include "window_rules/app_state.h"
#include "window_rules/kal_logic.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wd::test {
namespace {

// An X server of our own with openbox on it, for the whole test binary.
class XSession {
public:
    bool Start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        const bool tools = !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("xset")).isEmpty();
        if (xvfb.isEmpty() || openbox.isEmpty() || !tools) {
            why_ = "Xvfb, openbox, xdotool, xprop or xset is not installed";
            return false;
        }
        installed_ = true;
        // The server and openbox end with this process however it ends: a test that ends the
        // program leaves main without the destructor below.
        for (QProcess* p : {&server_, &wm_})
            p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        for (int n = 70 + getpid() % 100; n < 400; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
                || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            display_ = QStringLiteral(":%1").arg(n);
            server_.start(xvfb,
                          {display_, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!server_.waitForStarted())
                break;
            // Up once its socket is there. A server that ends first lost the display to another
            // one starting at the same time: try the next number.
            bool ended = false;
            const bool up = WaitFor([&] {
                ended = server_.waitForFinished(0);
                return ended || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
            });
            if (up && !ended)
                break;
            if (!up) {
                server_.kill();
                server_.waitForFinished(3000);
                why_ = "Xvfb did not come up within 30 s";
                return false;
            }
        }
        if (server_.state() != QProcess::Running) {
            why_ = "Xvfb did not start";
            return false;
        }
        qputenv("DISPLAY", display_.toUtf8());
        // The socket comes before the server takes connections, and openbox gives up at once on a
        // server that does not answer: wait until one does.
        if (!WaitFor([] { return RootWindowManager().has_value(); })) {
            why_ = "Xvfb did not answer within 30 s";
            return false;
        }
        wm_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm_.start(openbox, {});
        wm_.waitForStarted();
        // openbox announces itself on the root window once it manages the screen.
        int starts = 1;
        if (!WaitFor([&] {
                if (wm_.waitForFinished(0) && starts < 3) {
                    ++starts;
                    wm_.start(openbox, {});
                    wm_.waitForStarted();
                }
                return RootWindowManager().value_or(false);
            })) {
            why_ = "openbox did not start (" + std::to_string(starts) + " starts)";
            return false;
        }
        QProcess::execute(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("on")});
        return true;
    }
    ~XSession()
    {
        for (QProcess* p : {&wm_, &server_}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
    }
    const std::string& why() const { return why_; }
    // The programs are there: a session that does not come up is a fault, not a reason to skip.
    bool installed() const { return installed_; }

private:
    // Whether openbox manages the root window; nothing when the server does not answer.
    static std::optional<bool> RootWindowManager()
    {
        QProcess p;
        p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (!p.waitForFinished() || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput().contains("window id");
    }
    // Up to 30 s: on a loaded machine (ctest -j) the server and openbox can take many seconds.
    template <typename F> static bool WaitFor(F ready)
    {
        for (int i = 0; i < 600; ++i) {
            if (ready())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    QProcess server_, wm_;
    QString display_;
    std::string why_;
    bool installed_ = false;
};

std::string g_noX;        // why the tests skip, when they do
bool g_xMustWork = false; // the programs are installed, so a missing session fails the tests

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

// When the window saw the first press and the last release of a key, in X server time.
class KeyTimes : public QObject {
public:
    explicit KeyTimes(int key) : key_(key) { qApp->installEventFilter(this); }
    qint64 held() const { return release_ - press_; }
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
        if (!g_noX.empty() && g_xMustWork)
            GTEST_FAIL() << "no X server with a window manager: " << g_noX;
        if (!g_noX.empty())
            GTEST_SKIP() << "no X server with a window manager: " << g_noX;
        state.texts = SheetTexts::Dutch();
        scherm = std::make_unique<TScherm>(state, clock, dialogs);
        scherm->Clock()->stop();
        nav = new TBladerTool(state, clock, scherm.get());
        scherm->setNavigator(nav);
        scherm->resize(600, 465);
        scherm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scherm.get()));
        scherm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(scherm.get()));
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
        QTest::qWait(200);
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
    Drive(QStringLiteral("xdotool keydown Up && sleep 0.3 && xdotool key shift && sleep 1.5 && xdotool keyup Up"));
    QTest::qWait(200);
    // The steps at 0 and 200 ms, perhaps the one at 400 ms; none after Shift.
    EXPECT_GE(MonthsFrom(2000, 1), 2);
    EXPECT_LE(MonthsFrom(2000, 1), 3);
}

TEST_F(RealWindow, EscapeAfterTheMenuBarHadTheKeyboardEndsTheProgram)
{
    QMenuBar* bar = scherm->menuBar();
    const QPoint bestand = bar->mapToGlobal(bar->actionGeometry(scherm->miBestandTop()->menuAction()).center());
    Drive(QStringLiteral("xdotool mousemove %1 %2 click 1").arg(bestand.x()).arg(bestand.y()));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
    // The first Escape closes the open menu and nothing more.
    Drive(QStringLiteral("xdotool key Escape"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
    QTest::qWait(200);
    EXPECT_TRUE(scherm->isVisible());
    Drive(QStringLiteral("xdotool key Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scherm->isVisible(); }, 3000));
}

TEST_F(RealWindow, EscapeAfterATapOnAltEndsTheProgram)
{
    Drive(QStringLiteral("xdotool key alt"));
    QTest::qWait(200);
    Drive(QStringLiteral("xdotool key Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scherm->isVisible(); }, 3000));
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

} // namespace
} // namespace wd::test

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    std::unique_ptr<wd::test::XSession> x;
    if (!listing) {
        x = std::make_unique<wd::test::XSession>();
        if (!x->Start()) {
            wd::test::g_noX = x->why();
            wd::test::g_xMustWork = x->installed();
        }
    } else {
        wd::test::g_noX = "only listing";
    }
    qputenv("QT_QPA_PLATFORM", wd::test::g_noX.empty() ? QByteArray("xcb") : QByteArray("offscreen"));
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
