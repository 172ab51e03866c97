// The calendar started where no screen can be reached: one Dutch line and status 1, no abort.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Runs the real program once per case and compares its exit and both output streams in full.
TEST(NoScreen, CalendarSaysSoInOneLineAndEndsWithStatusOne)
{
    struct Case {
        const char* what;
        QString platform; // empty: not set
        QString display;
    };
    const Case cases[] = {
        {"no display at all", {}, {}},
        {"xcb without a display", QStringLiteral("xcb"), {}},
        {"xcb with a display nobody serves", QStringLiteral("xcb"), QStringLiteral(":97")},
        {"a platform without its plugin", QStringLiteral("wayland"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An inherited display could let the calendar open a window on the tester's desktop, so
        // all three are cleared first; an empty field in a case then really means unset.
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (!c.platform.isEmpty())
            env.insert("QT_QPA_PLATFORM", c.platform);
        if (!c.display.isEmpty())
            env.insert("DISPLAY", c.display);
        env.insert("XDG_RUNTIME_DIR", "/nonexistent-runtime"); // no single-instance folder is made either
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(WD_BIN_DIR "/wendeldag"), {});
        // Also false when the program could not be started. The assertion then leaves the test, so
        // the remaining cases are not run.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit); // not SIGABRT
        EXPECT_EQ(p.exitCode(), 1);
        // The whole stream must match: a message from Qt itself beside the Dutch line fails the
        // case.
        EXPECT_EQ(p.readAllStandardError(),
                  "wendeldag: de kalender kan geen venster openen: er is geen bruikbaar beeldscherm "
                  "(DISPLAY of WAYLAND_DISPLAY ontbreekt of werkt niet)\n");
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

} // namespace
