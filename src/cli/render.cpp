// wendeldag-cli render: one month sheet as the main window shows it, written as a PNG image.
#include "cli_args/command_line.h"
#include "commands.h"
#include "sheet/sheet.h"
#include "sheet_qt/locale_texts.h"
#include "sheet_qt/qt_canvas.h"
#include "window_rules/today.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace wd::cli {

namespace {

// Width divided by height, the yardstick for the warnings about a requested size.
constexpr double kSheetProportion = units::SheetWidth / units::SheetHeight;
// The image's size unless --size gives one.
constexpr const char* kDefaultSize = "888x600";
// The sheet's text follows its height. Narrower than the sheet by more than this, the day
// numbers run into the shift bars (seen from 7:6 on); wider by more than the other, the texts
// are lost in wide cells. Worth a word, not a refusal.
constexpr double kNarrowLimit = 1.15;
constexpr double kWideLimit = 2.5;

// Draws the sheet into an image in memory and encodes that as PNG bytes; no file is touched here.
// Gives nullopt when the image cannot be made or the encoding fails.
std::optional<QByteArray> RenderPng(const Size& size, const ViewState& view, const DisplayChoice& display)
{
    QImage image(size.width, size.height, QImage::Format_RGB32);
    // QImage reports a failed allocation by being null rather than by throwing. At 4 bytes a pixel
    // the largest size, 16384x16384, takes 1 GiB, so this can really happen.
    if (image.isNull())
        return std::nullopt;
    // Goes before the painter is opened, since Qt scales fonts given in points by the resolution
    // of the image.
    SetScreenResolution(image);
    // A new QImage holds undefined pixels; whatever the drawing leaves untouched would otherwise
    // show as noise.
    image.fill(Qt::white);

    SheetState sheet;
    const SheetTexts texts = SheetTextsFromLocale(QLocale(QLocale::Dutch, QLocale::Netherlands), std::string());
    SheetContext ctx{sheet, view, display, texts, SystemToday()};
    {
        // The inner block ends the canvas and then the painter before the image is encoded, so the
        // drawing is finished when save reads the pixels.
        QPainter painter(&image);
        QtCanvas canvas(painter);
        canvas.font = WindowFont();
        DrawMonthSheet(canvas, size.width, size.height, ctx);
    }
    QByteArray png;
    QBuffer buffer(&png);
    // The format is named because a buffer has no file suffix from which Qt could derive it.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

} // namespace

int Render(const QStringList& args)
{
    CommandLine cl(QStringLiteral("render"), QStringLiteral("[opties]"),
                   QStringLiteral("Tekent een maandblad zoals het hoofdvenster het toont (zonder logo) en schrijft "
                                  "het als PNG.\nMaand- en dagnamen zijn altijd Nederlands, zodat de uitvoer overal "
                                  "dezelfde is."));
    AddMonth(cl, QStringLiteral("de maand"));
    cl.Add({QStringLiteral("size"), QStringLiteral("BxH"),
            QStringLiteral("breedte x hoogte in pixels, elk 1 t/m 16384; standaard %1. Het blad heeft de "
                           "verhouding %2:%3; bij een veel smallere of bredere volgt een waarschuwing")
                .arg(QLatin1String(kDefaultSize))
                .arg(units::SheetWidth)
                .arg(units::SheetHeight)});
    AddTeam(cl, QStringLiteral("toon alleen de dienstletters van deze ploeg (%1); standaard alle ploegen"));
    AddOutput(cl, QStringLiteral("het PNG-bestand dat geschreven wordt"));
    if (const auto done = cl.Parse(args))
        return *done;
    if (const auto bad = NoOperands(cl))
        return *bad;

    // Check.
    const auto month = TakeMonth(cl);
    if (!month)
        return kExitBadArguments;
    // The default goes through the same parser as a given size, and the text is kept for the
    // messages below.
    const QString sizeText
        = cl.IsSet(QStringLiteral("size")) ? cl.Value(QStringLiteral("size")) : QLatin1String(kDefaultSize);
    const auto size = ParseSize(sizeText);
    if (!size)
        return BadArguments(
            QStringLiteral("ongeldige grootte %1 (verwacht BxH, elk 1 t/m 16384)").arg(Quoted(sizeText)));
    const auto team = TakeTeam(cl);
    if (team.refused)
        return kExitBadArguments;
    const auto out = TakeOutput(cl);
    if (!out)
        return kExitBadArguments;
    // How much wider than the sheet the image is, with 1 as an exact match; the cast prevents
    // integer division. For a 222:150 sheet (1.48), 600x600 gives about 0.68, below 1/1.15 = 0.87,
    // and is called narrow; 2400x600 gives about 2.70, above 2.5, and is called wide. The default
    // 888x600 gives 1. Standing after the argument checks, the warning does not appear for a
    // command that is refused anyway.
    const double proportion = double(size->width) / size->height / kSheetProportion;
    if (proportion < 1 / kNarrowLimit)
        Warn(QStringLiteral("%1 is veel smaller dan de verhouding 222:150 van het blad; de teksten kunnen over "
                            "elkaar vallen")
                 .arg(sizeText));
    else if (proportion > kWideLimit)
        Warn(QStringLiteral("%1 is veel breder dan de verhouding 222:150 van het blad; de teksten blijven klein")
                 .arg(sizeText));

    // Run.
    ViewState view;
    view.ViewYear = std::uint16_t(month->year);
    view.ViewMonth = std::uint16_t(month->month);
    DisplayChoice display;
    // The colour identifies the team here; without --team the display choice keeps its defaults
    // and shows all teams.
    if (team.value) {
        display.OneTeam = true;
        display.ChosenTeam = team.value->colour;
    }
    const auto png = RenderPng(*size, view, display);
    if (!png)
        return Failed(QStringLiteral("geen geheugen voor een afbeelding van %1x%2").arg(size->width).arg(size->height));

    // Write.
    return WriteOutput(*out, std::string_view(png->constData(), std::size_t(png->size())));
}

} // namespace wd::cli
