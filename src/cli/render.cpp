// wendeldag-cli render: one month sheet as the main window shows it, written as a PNG image.
#include "args.h"
#include "commands.h"
#include "rules/roster.h"
#include "sheet/sheet.h"
#include "draw/locale_texts.h"
#include "draw/qt_canvas.h"

#include <QCommandLineParser>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <cmath>
#include <cstdio>

namespace wd::cli {

int Render(const QStringList& args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Tekent een maandblad zoals het hoofdvenster het toont (zonder logo) en schrijft het als PNG.\n"
        "Maand- en dagnamen zijn altijd Nederlands, zodat de uitvoer overal dezelfde is.");
    parser.addHelpOption();
    const QCommandLineOption monthOpt("month", "de maand, JJJJ-MM (0001-02 t/m 9999-11); standaard de huidige maand",
                                      "JJJJ-MM");
    const QCommandLineOption sizeOpt("size", "breedte x hoogte in pixels, elk 1 t/m 16384; standaard 888x600", "BxH",
                                     "888x600");
    const QCommandLineOption teamOpt(
        "team", "toon alleen de dienstletters van deze ploeg (rood, wit, geel, groen, blauw); standaard alle ploegen",
        "PLOEG");
    const QCommandLineOption outOpt(QStringList{"o", "output"}, "het PNG-bestand dat geschreven wordt", "BESTAND");
    parser.addOptions({monthOpt, sizeOpt, teamOpt, outOpt});
    if (const auto done = ParseOptions(parser, args))
        return *done;

    ViewState view;
    if (const auto bad = TakeMonth(parser, monthOpt, view))
        return *bad;

    const auto size = ParseSize(parser.value(sizeOpt));
    if (!size)
        return Fail(QStringLiteral("ongeldige grootte '%1' (verwacht BxH, elk 1 t/m 16384)").arg(parser.value(sizeOpt)));

    DisplayChoice display;
    if (parser.isSet(teamOpt)) {
        const auto team = TeamOfName(parser.value(teamOpt).toStdString());
        if (!team)
            return Fail(QStringLiteral("onbekende ploeg '%1' (rood, wit, geel, groen of blauw)").arg(parser.value(teamOpt)));
        display.OneTeam = true;
        display.ChosenTeam = team->colour;
    }

    if (!parser.isSet(outOpt) || parser.value(outOpt).isEmpty())
        return Fail(QStringLiteral("geef het uitvoerbestand op met -o BESTAND.png"));
    const QString outPath = parser.value(outOpt);

    QImage image(size->width, size->height, QImage::Format_RGB32);
    if (image.isNull())
        return Fail(QStringLiteral("geen geheugen voor een afbeelding van %1x%2").arg(size->width).arg(size->height));
    // A 96 dpi screen, so the sheet matches the window pixel for pixel.
    const int dotsPerMetre = int(std::lround(96 / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);

    SheetState sheet;
    const SheetTexts texts = SheetTextsFromLocale(QLocale(QLocale::Dutch, QLocale::Netherlands), std::string());
    const QDate now = QDate::currentDate();
    SheetContext ctx{sheet, view, display, texts, MakeDate(now.year(), unsigned(now.month()), unsigned(now.day()))};
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        canvas.font = WindowFont();
        DrawMonthSheet(canvas, size->width, size->height, ctx);
    }

    QSaveFile file(outPath);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("kan '%1' niet schrijven: %2").arg(outPath, file.errorString()));
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return Fail(QStringLiteral("kan '%1' niet schrijven").arg(outPath));
    }
    if (!file.commit())
        return Fail(QStringLiteral("kan '%1' niet schrijven: %2").arg(outPath, file.errorString()));
    return 0;
}

} // namespace wd::cli
