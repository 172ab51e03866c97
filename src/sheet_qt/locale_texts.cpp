// Month and weekday names for the sheet from a QLocale.
#include "locale_texts.h"

namespace wd {

MonthNames LocaleMonthNames(const QLocale& locale)
{
    MonthNames names;
    for (int m = 1; m <= 12; ++m)
        names[std::size_t(m - 1)] = locale.monthName(m, QLocale::LongFormat);
    return names;
}

SheetTexts SheetTextsFromLocale(const QLocale& locale, std::string creditText)
{
    SheetTexts texts = SheetTexts::Dutch();
    const MonthNames months = LocaleMonthNames(locale);
    for (std::size_t m = 0; m < months.size(); ++m)
        if (!months[m].isEmpty())
            texts.MonthNames[m] = months[m].toStdString();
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
