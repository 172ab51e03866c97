// A stand-in for a desktop's launcher on Wayland, for the Wayland tests: shows a small window,
// and once the compositor has made it the active window, asks for an activation token in its
// name and prints it ("token <token>", or "no token"), as a launcher passes one to the program
// it starts in XDG_ACTIVATION_TOKEN. After each click or key in it, it asks again and prints
// that token: it names the user's input, which some compositors (mutter) require. Ends when its
// standard input closes.
#include "ui/wayland_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

void Print(QWindow* window)
{
    const QByteArray token = wd::wayland::RequestToken(window);
    std::printf("%s\n", token.isEmpty() ? "no token" : ("token " + token).constData());
    std::fflush(stdout);
}

// Asks once the click or key is over, so that the input Qt last saw is this one.
class Launcher : public QWidget {
protected:
    void mouseReleaseEvent(QMouseEvent*) override { Print(windowHandle()); }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (!e->isAutoRepeat())
            Print(windowHandle());
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("wendeldag-test-launcher"));
    Launcher window;
    window.setWindowTitle(QStringLiteral("Starter"));
    window.resize(120, 80);
    window.show();

    bool told = false;
    auto tell = [&] {
        if (told || !window.windowHandle() || !window.windowHandle()->isActive())
            return;
        told = true;
        Print(window.windowHandle());
    };
    QObject::connect(window.windowHandle(), &QWindow::activeChanged, &app, tell);
    QTimer::singleShot(0, &app, tell);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[64];
        if (::read(STDIN_FILENO, chunk, sizeof chunk) <= 0)
            app.quit();
    });
    return app.exec();
}
