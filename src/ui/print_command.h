#pragma once
// The print command of the main window ("Afdrukken" in both menus, Ctrl+P): the print job with
// the window's print dialog and that dialog's printer.
#include "sheet/sheet.h"

#include <functional>

class QWidget;

namespace wd {

struct AppState;
class Dialogs;
class TimeSource;
class TPrnDlg;

// What the print command needs of the window it prints from, so that it needs not know it.
struct PrintWindow {
    QWidget& widget; // parent of the boxes; its caption, cursor and font
    AppState& state;
    Dialogs& dialogs;
    const TimeSource& time;
    TPrnDlg* dialog;
    std::function<void()> repaintNow; // the window's paint, at once
    std::function<void()> clockTick;  // the window's clock handler
    // The diary's marks of the dates the page can show; null without a diary.
    const DayMarks* marks = nullptr;
};

void RunPrintCommand(const PrintWindow& window);

} // namespace wd
