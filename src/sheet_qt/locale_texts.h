#pragma once
// Month and weekday names for the sheet from a QLocale.
#include "sheet/sheet.h"

#include <QLocale>
#include <QString>

#include <array>

namespace wd {

// Month names January..December, as a locale writes them.
using MonthNames = std::array<QString, 12>;
MonthNames LocaleMonthNames(const QLocale& locale);

// The locale's month and weekday names; where it has none, the Dutch ones.
SheetTexts SheetTextsFromLocale(const QLocale& locale, std::string creditText);

} // namespace wd
