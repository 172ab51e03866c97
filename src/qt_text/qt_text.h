#pragma once
// The system's own texts (UTF-8 in std::string_view, as rules and stats keep them) as Qt
// strings: the one conversion every Qt part uses.
#include <QString>
#include <QStringList>
#include <string_view>

namespace wd {

// UTF-8 as a QString (a byte that is no UTF-8 becomes U+FFFD, as Qt reads UTF-8).
QString ToQString(std::string_view utf8);

// The five team names in the team table's order: "rood", "wit", "geel", "groen", "blauw". Item i
// of a list made from it is Teams[i].
QStringList TeamNameList();

} // namespace wd
