// The calendar started where no screen can be reached: one Dutch line and status 1, no abort.
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <sys/mount.h>

namespace {

const QByteArray kNoScreen = "wendeldag: de kalender kan geen venster openen: er is geen bruikbaar beeldscherm "
                             "(DISPLAY of WAYLAND_DISPLAY ontbreekt of werkt niet)\n";
const QByteArray kNoWaylandPlugin = "wendeldag: de kalender kan geen venster openen: het Wayland-platformplugin van "
                                    "Qt ontbreekt (installeer het Debian-pakket qt6-wayland)\n";

struct Case {
    const char* what;
    QString platform; // empty: not set
    QString display;
    QString wayland; // WAYLAND_DISPLAY
    QByteArray message;
};

void Expect(const Case& c)
{
    SCOPED_TRACE(c.what);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(v);
    if (!c.platform.isEmpty())
        env.insert("QT_QPA_PLATFORM", c.platform);
    if (!c.display.isEmpty())
        env.insert("DISPLAY", c.display);
    if (!c.wayland.isEmpty())
        env.insert("WAYLAND_DISPLAY", c.wayland);
    env.insert("XDG_RUNTIME_DIR", "/nonexistent-runtime"); // no single-instance folder is made either
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(WD_BIN_DIR "/wendeldag"), {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit); // not SIGABRT
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(p.readAllStandardError(), c.message);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

TEST(NoScreen, CalendarSaysSoInOneLineAndEndsWithStatusOne)
{
    const Case cases[] = {
        {"no display at all", {}, {}, {}, kNoScreen},
        {"xcb without a display", QStringLiteral("xcb"), {}, {}, kNoScreen},
        {"xcb with a display nobody serves", QStringLiteral("xcb"), QStringLiteral(":97"), {}, kNoScreen},
    };
    for (const Case& c : cases)
        Expect(c);
}

// With Qt's Wayland plugin really gone (a private, empty plugin folder over the real one), a
// start that wants Wayland names the missing plugin and its package, not the display.
TEST(NoScreen, WithoutTheWaylandPluginTheMessageNamesItsPackage)
{
    if (!qEnvironmentVariableIsSet("WD_PRIVATE_MOUNTS"))
        GTEST_SKIP() << "needs a private mount namespace (run as root) to hide Qt's platform plugins";
    const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    ASSERT_TRUE(QDir(platforms).exists());
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(platforms).constData(), "tmpfs", 0, "size=8k"), 0);
    const Case cases[] = {
        {"asked for by name", QStringLiteral("wayland"), {}, {}, kNoWaylandPlugin},
        {"a Wayland session without XWayland", {}, {}, QStringLiteral("wayland-0"), kNoWaylandPlugin},
        {"X asked for by name", QStringLiteral("xcb"), {}, QStringLiteral("wayland-0"), kNoScreen},
    };
    for (const Case& c : cases)
        Expect(c);
    ::umount(QFile::encodeName(platforms).constData());
}

} // namespace
