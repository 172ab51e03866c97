// wendeldag-cli render (not built yet).
#include "commands.h"

namespace wd::cli {

int Render(const QStringList&)
{
    return Fail(QStringLiteral("de opdracht render is nog niet beschikbaar"));
}

} // namespace wd::cli
