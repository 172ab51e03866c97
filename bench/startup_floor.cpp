// The floors for the calendar's start: an empty main window of the calendar's first size and,
// with "menu", the same window with a one-item menu bar (the fonts a window with text loads).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    if (argc > 1 && std::strcmp(argv[1], "menu") == 0)
        w.menuBar()->addMenu(QStringLiteral("&Bestand"));
    w.resize(420, 336);
    w.show();
    return app.exec();
}
