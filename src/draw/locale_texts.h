#pragma once
// Month and weekday names for the sheet from a QLocale.
#include "sheet/sheet.h"

#include <QLocale>

namespace wd {

SheetTexts SheetTextsFromLocale(const QLocale& locale, std::string creditText);

} // namespace wd
