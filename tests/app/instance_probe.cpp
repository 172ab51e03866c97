// A stand-in for the calendar that the single-instance tests start as real processes.
//
//   instance_probe <title> [<runtime-dir>]
//
// Prints its role ("primary", "secondary", "unreachable" or "unguarded") on the first line.
// As primary (or unguarded) it prints "socket <path>", shows a window and stays up, printing
// "activated" each time another start asks it to come forward (and "token <token>" after it when
// that start had an activation token). Commands on standard input:
//   quit        end at once
//   quit-slow   close the window, keep the socket 300 ms longer, then take another 300 ms
//               to shut down while holding the lock (a program that is slow to quit)
//   minimise    minimise the window, prints "minimised"
//   state       prints "normal" or "minimised"
// End of standard input ends it too.
#include "single_instance/single_instance.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray RoleName(wd::SingleInstance::Role role)
{
    switch (role) {
    case wd::SingleInstance::Role::Primary: return "primary";
    case wd::SingleInstance::Role::Secondary: return "secondary";
    case wd::SingleInstance::Role::Unreachable: return "unreachable";
    case wd::SingleInstance::Role::Unguarded: return "unguarded";
    case wd::SingleInstance::Role::NotStarted: break;
    }
    return "not-started";
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: instance_probe <title> [<runtime-dir>]\n");
        return 2;
    }
    app.setApplicationDisplayName(args.at(1));

    wd::SingleInstance instance(args.at(1), args.size() > 2 ? args.at(2) : QString());
    const auto role = instance.start();
    Say(RoleName(role));
    if (!instance.isPrimary())
        return 0;
    Say("socket " + instance.socketPath().toUtf8());

    QWidget window;
    window.setWindowTitle(args.at(1));
    window.resize(200, 150);
    window.show();
    instance.setActivationHandler([&window](const QByteArray& token) {
        const bool cameForward = wd::BringForward(&window);
        if (cameForward) {
            Say("activated");
            if (!token.isEmpty())
                Say("token " + token);
        }
        return cameForward;
    });

    bool slowQuit = false;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(chunk, n);
        for (qsizetype eol; (eol = pending.indexOf('\n')) >= 0;) {
            const QByteArray command = pending.left(eol).trimmed();
            pending.remove(0, eol + 1);
            if (command == "quit") {
                app.quit();
            } else if (command == "quit-slow") {
                slowQuit = true;
                window.close();
                Say("quitting");
                QTimer::singleShot(300, &app, &QCoreApplication::quit);
            } else if (command == "minimise") {
                window.showMinimized();
                Say("minimised");
            } else if (command == "state") {
                Say(window.isMinimized() ? "minimised" : "normal");
            }
        }
    });

    const int status = app.exec();
    if (slowQuit)
        QThread::msleep(300); // still holding the lock, the socket already closed at quit
    return status;
}
