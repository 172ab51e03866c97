#pragma once
// Where a window that belongs to the calendar opens: beside it, so the calendar stays in sight
// (the day window's marks appear on it as entries are saved).
class QWidget;

namespace wd {

// Moves window, not yet shown, beside calendar, where the window manager would put it over the
// calendar: right of it where the screen has room, else left of it; where neither side has
// room for the whole width, on the roomier side as wide as fits there, down to the window's
// minimum width; else at the screen's edge on that side. At the height of the calendar's top,
// within the screen. Does nothing while the calendar is not shown.
void PlaceBeside(QWidget& window, const QWidget& calendar);

} // namespace wd
