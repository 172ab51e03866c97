#pragma once
// The program's run-time state, owned in one place (the start-up) and handed to the windows.
#include "sheet/sheet.h"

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
};

} // namespace wd
