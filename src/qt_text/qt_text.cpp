/*
 * Converts UTF-8 views to QStrings by their length, so the bytes need no terminating null.
 */
#include "qt_text.h"

#include "rules/roster.h"

namespace wd {

QString ToQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QStringList TeamNameList()
{
    QStringList names;
    for (const Team& t : Teams)
        names << ToQString(t.name);
    return names;
}

} // namespace wd
