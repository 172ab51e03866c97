// wendeldag-cli print (not built yet).
#include "commands.h"

namespace wd::cli {

int Print(const QStringList&)
{
    return Fail(QStringLiteral("de opdracht print is nog niet beschikbaar"));
}

} // namespace wd::cli
