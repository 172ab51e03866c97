/*
 * Declares and reads the shift-time and time-zone options, so that the subcommands share one set
 * of defaults and messages; the Take functions expect a parsed command line and write their own
 * message on a refusal.
 */
#include "zone_option.h"
#include "qt_text/qt_text.h"

#include "zone/system_zone.h"

#include <string>

namespace wd::cli {

void AddShiftTimes(CommandLine& cl, const QString& what)
{
    cl.Add({QStringLiteral("times"), QStringLiteral("TIJDEN"), what});
}

void AddZone(CommandLine& cl, const QString& what)
{
    cl.Add({QStringLiteral("timezone"), QStringLiteral("ZONE"), what});
}

std::optional<ShiftTimes> TakeShiftTimes(const CommandLine& cl)
{
    if (!cl.IsSet(QStringLiteral("times")))
        return DefaultShiftTimes();
    std::string why;
    const auto parsed = ParseShiftTimes(cl.Value(QStringLiteral("times")).toStdString(), &why);
    if (!parsed) {
        BadArguments(QStringLiteral("ongeldige tijden %1: %2")
                         .arg(Quoted(cl.Value(QStringLiteral("times"))), QString::fromStdString(why)));
        return std::nullopt;
    }
    return *parsed;
}

OptionResult<ZoneFacts> TakeZone(const CommandLine& cl, int firstYear, int lastYear)
{
    // A missing option is turned into the default name and looked up like any other, so even the
    // default is refused when the system does not know it.
    const QString name
        = cl.IsSet(QStringLiteral("timezone")) ? cl.Value(QStringLiteral("timezone")) : ToQString(kDefaultZone);
    // The name must match exactly. The empty result is not a refusal, so callers must test refused
    // and the value separately.
    if (name == QLatin1String("floating"))
        return {};
    std::optional<ZoneFacts> zone = SystemZone(name.toStdString(), firstYear, lastYear);
    if (!zone) {
        BadArguments(QStringLiteral("onbekende tijdzone %1 (verwacht een IANA-naam zoals Europe/Amsterdam, of "
                                    "floating voor tijden zonder zone)")
                         .arg(Quoted(name)));
        return OptionResult<ZoneFacts>::Refused();
    }
    return {false, std::move(zone)};
}

} // namespace wd::cli
