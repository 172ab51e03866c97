#pragma once
// The main window as the benchmarks drive it: a fixed clock, the navigator, optionally the diary,
// a client size, and the event loop run until the sheet has been painted.
#include "sheet/sheet.h"
#include "ui/dialogs.h"
#include "ui/diary_part.h"
#include "ui/kal.h"
#include "ui/nav.h"
#include "ui/time_source.h"
#include "window_rules/app_state.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <ctime>
#include <filesystem>
#include <memory>

namespace wd::bench {

struct Window {
    wd::ManualTimeSource clock{QDateTime(QDate(2026, 12, 15), QTime(12, 0))};
    wd::AppState state;
    wd::QtDialogs dialogs;
    std::unique_ptr<wd::TScherm> scherm;
    wd::TBladerTool* nav = nullptr;
    wd::DiaryPart* diary = nullptr;

    // An empty client size keeps the window's own; diaryPath joins the diary of that file.
    explicit Window(QSize client = {}, const std::filesystem::path* diaryPath = nullptr)
    {
        state.texts = wd::SheetTexts::Dutch();
        scherm = std::make_unique<wd::TScherm>(state, clock, dialogs);
        scherm->Clock()->stop();
        nav = new wd::TBladerTool(state, clock, scherm.get());
        scherm->setNavigator(nav);
        if (diaryPath) {
            diary = new wd::DiaryPart(*diaryPath, scherm.get());
            scherm->SetDiary(diary);
        }
        if (!client.isEmpty())
            scherm->resize(client.width(), client.height() + scherm->menuWidget()->sizeHint().height());
    }

    // Shows the window and runs the event loop until the sheet has been painted.
    void ShowAndPaint()
    {
        scherm->show();
        while (scherm->sheetRenderCount() == 0 || scherm->lastPaintRect().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

// Runs the event loop until the window is on screen, then paints it: show() alone paints nothing.
inline void PaintWhenExposed(QWidget& window)
{
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    window.repaint();
}

// Runs the event loop until the window has been painted once: when it is first exposed it is
// painted whole, so a repaint() after that would count a second paint.
inline void RunUntilPainted(QWidget& window)
{
    struct Watch final : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
    } watch;
    window.installEventFilter(&watch);
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    window.removeEventFilter(&watch);
}

// Processor time of this thread: the machine is shared, and wall time counts the others too.
inline double ThreadNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

} // namespace wd::bench
