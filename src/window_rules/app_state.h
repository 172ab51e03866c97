#pragma once
// The program's run-time state, owned in one place (the start-up) and handed to the windows.
#include "sheet/sheet.h"

#include <functional>

namespace wd {

// What the next step does; every key press, wheel step and arrow-button press assigns all four.
struct StepFlags {
    bool MonthForward = false;
    bool MonthBack = false;
    bool YearForward = false;
    bool YearBack = false;
};

struct AppState {
    ViewState view;
    SheetState sheet;
    StepFlags flags;
    // True between the begin and the end of a printed document.
    bool PrintJobInProgress = false;
    SheetTexts texts;
    // The marks of the user's diary for the dates first..last; unset, or null, when there is no
    // diary: the sheet is then drawn exactly as without one.
    std::function<const DayMarks*(Date first, Date last)> DiaryMarks;
};

// The diary's marks for the grid of the month in view.
inline const DayMarks* DiaryMarksOfView(AppState& st)
{
    if (!st.DiaryMarks)
        return nullptr;
    const Date first = GridFirstDate(st.view.ViewYear, st.view.ViewMonth);
    return st.DiaryMarks(first, first + std::chrono::days{41});
}

} // namespace wd
