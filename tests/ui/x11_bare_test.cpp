// The main window under a real X server with no window manager (Xvfb alone), and with one that
// lists some of the window manager requests on the root window and never answers any: the
// window asks for its frame only where the request is listed, and opens centred at once; what
// the manager lists is read only while the manager runs.
// Every test is skipped, visibly, where no X server can start.
#include "fake_dialogs.h"
#include "ui/kal.h"
#include "ui/time_source.h"
#include "ui/x11_window.h"
#include "window_rules/app_state.h"
#include "x_session.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace wd::test {
namespace {

XRun g_x;

QString Output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// What a window manager says of itself on the root window, written there by hand: the root
// window as its check window (it names itself) and the one request it lists. Empty: no manager.
// With `ended`, the check names a window that is gone, as a manager that ended leaves it.
void PretendManager(const QString& supported, bool ended = false)
{
    Output(QStringLiteral("xprop"),
           {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_SUPPORTED")});
    Output(QStringLiteral("xprop"),
           {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    if (supported.isEmpty())
        return;
    const QString root = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)"))
                             .match(Output(QStringLiteral("xwininfo"), {QStringLiteral("-root")}))
                             .captured(1);
    ASSERT_FALSE(root.isEmpty());
    Output(QStringLiteral("xprop"),
           {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_SUPPORTING_WM_CHECK"),
            QStringLiteral("32x"), QStringLiteral("-set"), QStringLiteral("_NET_SUPPORTING_WM_CHECK"),
            ended ? QStringLiteral("0x1fffff") : root});
    Output(QStringLiteral("xprop"),
           {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_SUPPORTED"), QStringLiteral("32a"),
            QStringLiteral("-set"), QStringLiteral("_NET_SUPPORTED"), supported});
}

// Whether the window has nothing more planned for itself: its single-shot timers, the later
// looks for a frame among them, are what could still move it once shown.
bool NothingPlanned(const QWidget& w)
{
    for (const QTimer* t : w.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (t->isSingleShot() && t->isActive())
            return false;
    return true;
}

TEST(OpeningWithoutAnAnsweringManager, AsksOnlyWhereListedAndOpensCentredAtOnce)
{
    if (!g_x.noX.empty() && g_x.mustWork)
        GTEST_FAIL() << "no X server: " << g_x.noX;
    if (!g_x.noX.empty())
        GTEST_SKIP() << "no X server: " << g_x.noX;
    struct Case {
        const char* manager;
        QString supported;
        bool ended;
        bool asks;
        std::optional<bool> keepsOnTop; // nothing: no manager runs
    };
    const Case cases[] = {
        {"none", QString(), false, false, std::nullopt},
        {"lists another request", QStringLiteral("_NET_WM_NAME"), false, false, false},
        {"lists the request, never answers", QStringLiteral("_NET_REQUEST_FRAME_EXTENTS"), false, true, false},
        {"lists the above state", QStringLiteral("_NET_WM_STATE_ABOVE"), false, false, true},
        {"ended, its list left behind", QStringLiteral("_NET_REQUEST_FRAME_EXTENTS"), true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        PretendManager(c.supported, c.ended);
        EXPECT_EQ(x11::ManagerKeepsOnTop(), c.keepsOnTop) << c.manager;
        ManualTimeSource clock{QDateTime(QDate(2026, 12, 15), QTime(12, 0))};
        AppState state;
        state.texts = SheetTexts::Dutch();
        FakeDialogs dialogs;
        QWidget probe;
        probe.winId();
        EXPECT_EQ(x11::RequestFrameExtents(probe.windowHandle()), c.asks) << c.manager;

        TScherm w(state, clock, dialogs);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000)) << c.manager;
        // Every later look at the frame has been made, however long the machine took for them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return NothingPlanned(w); }, 30000)) << c.manager;
        const QRect avail = w.screen()->availableGeometry();
        EXPECT_EQ(w.frameGeometry(), w.geometry()) << c.manager;
        EXPECT_EQ(w.geometry().topLeft(),
                  QPoint(avail.x() + (avail.width() - w.width()) / 2, avail.y() + (avail.height() - w.height()) / 2))
            << c.manager;
    }
    PretendManager(QString());
}

} // namespace
} // namespace wd::test

int main(int argc, char** argv)
{
    return wd::test::RunTestsOnX(argc, argv, wd::test::XSession::Manager::None, wd::test::g_x);
}
