// The floor for the calendar's start: an empty main window of the calendar's first size.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(420, 336);
    w.show();
    return app.exec();
}
