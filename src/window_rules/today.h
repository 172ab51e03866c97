#pragma once
// Today's date as the program reads it from Qt: the window through its time source, the
// command line from the system clock.
#include "rules/date.h"

#include <QDate>

namespace wd {

inline Date DateOf(const QDate& d)
{
    return MakeDate(d.year(), unsigned(d.month()), unsigned(d.day()));
}

inline Date SystemToday()
{
    return DateOf(QDate::currentDate());
}

} // namespace wd
