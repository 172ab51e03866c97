// The floors for the calendar's start and its windows: an empty main window of the calendar's
// first size; with "menu", the same window with a one-item menu bar (the fonts a window with
// text loads); with "open", a menu bar whose "Beeld" -> "Jaaroverzicht" opens an empty 784x602
// window and where Enter opens an empty 784x602 dialog, each made when first asked for.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

#include <cstring>
#include <memory>

namespace {

class OpeningWindow : public QMainWindow {
public:
    OpeningWindow()
    {
        QMenu* view = menuBar()->addMenu(QStringLiteral("B&eeld"));
        view->addAction(QStringLiteral("&Jaaroverzicht"), this, [this] {
            if (!window_) {
                window_ = new QWidget(this, Qt::Window);
                window_->resize(784, 602);
            }
            window_->show();
        });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
            QMainWindow::keyPressEvent(e);
            return;
        }
        if (!dialog_) {
            dialog_ = new QDialog(this);
            dialog_->resize(784, 602);
        }
        dialog_->show();
    }

private:
    QWidget* window_ = nullptr;
    QDialog* dialog_ = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "";
    const std::unique_ptr<QMainWindow> made(std::strcmp(mode, "open") == 0 ? new OpeningWindow : new QMainWindow);
    QMainWindow& w = *made;
    if (std::strcmp(mode, "menu") == 0)
        w.menuBar()->addMenu(QStringLiteral("&Bestand"));
    w.resize(420, 336);
    w.show();
    return app.exec();
}
