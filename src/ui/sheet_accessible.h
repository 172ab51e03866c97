#pragma once
// The month sheet as assistive technology reads it: a table named by its month and year, seven
// weekday rows by six week columns as on screen, each cell named with the words of its
// tooltip (the full date, the three shifts' teams, the label, the diary's entries).
#include <QAccessibleWidget>

namespace wd {

class SheetView;

// Makes the sheet view's accessible table; installed once, by the first sheet view.
void InstallSheetAccessibility();

// The sheet shows another month, or the same month anew: a screen reader is told.
void SheetMonthChanged(SheetView* view);

} // namespace wd
