// Month and weekday names for the sheet from a QLocale.
#include "locale_texts.h"

namespace wd {

SheetTexts SheetTextsFromLocale(const QLocale& locale, std::string creditText)
{
    SheetTexts texts = SheetTexts::Dutch();
    for (int m = 1; m <= 12; ++m) {
        const QString name = locale.monthName(m, QLocale::LongFormat);
        if (!name.isEmpty())
            texts.MonthNames[std::size_t(m - 1)] = name.toStdString();
    }
    // Qt counts weekdays from Monday (1) to Sunday (7); the sheet starts on Sunday.
    for (int i = 0; i < 7; ++i) {
        const QString name = locale.dayName(i == 0 ? 7 : i, QLocale::LongFormat);
        if (!name.isEmpty())
            texts.WeekdayNames[std::size_t(i)] = name.toStdString();
    }
    texts.CreditText = std::move(creditText);
    return texts;
}

} // namespace wd
