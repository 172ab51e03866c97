#pragma once
// An X server of the tests' own (Xvfb), with or without a real window manager (openbox), up
// before the first test and ended with the test binary however it ends.
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace wd::test {

// An X server of our own, with openbox on it or without any window manager, for the whole
// test binary.
class XSession {
public:
    enum class Manager { Openbox, None };

    bool Start(Manager manager = Manager::Openbox)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        const bool tools = !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("xset")).isEmpty();
        if (xvfb.isEmpty() || (manager == Manager::Openbox && openbox.isEmpty()) || !tools) {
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
            // Up once its socket is there and the display's lock names this server: another one
            // started at the same moment may hold the display, with its socket, while this one
            // has not yet seen that and ended. A server that ends lost it: try the next number.
            bool ended = false;
            const bool up = WaitFor([&] {
                ended = server_.waitForFinished(0);
                return ended
                    || (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
                        && LockedBy(n) == server_.processId());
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
        if (manager == Manager::None) {
            QProcess::execute(QStringLiteral("xset"), {QStringLiteral("r"), QStringLiteral("on")});
            return true;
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
    // The window manager's process, to stop and go on for real; 0 without one.
    qint64 managerPid() const { return wm_.processId(); }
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
    // The process that holds display `n`, as its lock file says; 0 when none does.
    static qint64 LockedBy(int n)
    {
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(n));
        return lock.open(QIODevice::ReadOnly) ? lock.readAll().trimmed().toLongLong() : 0;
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

// What a test binary's main knows of its X session when the tests run.
struct XRun {
    XSession* session = nullptr;
    std::string noX;       // why the tests skip, when they do
    bool mustWork = false; // the programs are installed, so a missing session fails the tests
};

// A test binary's main: its X session started (not for a mere listing of the tests), the
// tests run on it, or offscreen with the reason kept in `run` where none came up.
inline int RunTestsOnX(int argc, char** argv, XSession::Manager manager, XRun& run)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    std::unique_ptr<XSession> x;
    if (!listing) {
        x = std::make_unique<XSession>();
        run.session = x.get();
        if (!x->Start(manager)) {
            run.noX = x->why();
            run.mustWork = x->installed();
        }
    } else {
        run.noX = "only listing";
    }
    qputenv("QT_QPA_PLATFORM", run.noX.empty() ? QByteArray("xcb") : QByteArray("offscreen"));
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}

} // namespace wd::test
