// wendeldag-cli ics (not built yet).
#include "commands.h"

namespace wd::cli {

int Ics(const QStringList&)
{
    return Fail(QStringLiteral("de opdracht ics is nog niet beschikbaar"));
}

} // namespace wd::cli
