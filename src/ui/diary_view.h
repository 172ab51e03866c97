#pragma once
// The diary's part in the main window: the marks of the sheet, the entries in a day's tooltip,
// the day window on a double click or Enter, and the one message about a bad diary file.
// Without a diary file it gives no marks and the window looks and acts exactly as without it.
#include "day_window.h"
#include "diary/diary_store.h"
#include "sheet/sheet.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace wd {

class Dialogs;
class TScherm;

class DiaryView : public QObject {
    Q_OBJECT
public:
    // Looks for the file (without opening it when there is none) and joins the window.
    DiaryView(TScherm& window, std::filesystem::path path, Dialogs& dialogs);
    ~DiaryView() override;

    diary::DiaryStore& store() { return *store_; }

    // The marks of the dates from..to; null while there is no diary file, so the sheet is
    // drawn exactly as without a diary. Read once per change of range or of the diary.
    const DayMarks* MarksFor(Date from, Date to);

    // The day's entries, one per line; empty without entries.
    QString EntryLines(Date date);

    // Opens the day window of a date (one window, moved to the new date when already open).
    DayWindow* OpenDay(Date date);
    DayWindow* dayWindow() const { return dayWindow_; }

    // The day Enter opens: today when the month shown holds it, else the 1st of that month.
    Date KeyboardDay() const;

    // Says once what is wrong with the diary file, if anything.
    void ShowProblemOnce();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DiaryChanged();

    TScherm& window_;
    Dialogs& dialogs_;
    std::unique_ptr<diary::DiaryStore> store_;
    QPointer<DayWindow> dayWindow_;
    bool problemShown_ = false;

    DayMarks marks_;
    Date marksFrom_{}, marksTo_{};
    std::uint64_t marksStamp_ = 0;
    bool marksValid_ = false;
};

} // namespace wd
