// The sheet through the Qt canvas, checked on real pixels.
#include "rules/roster.h"
#include "sheet/sheet.h"
#include "sheet_qt/locale_texts.h"
#include "sheet_qt/qt_canvas.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace wd {
namespace {

// Gives every pixel test the same starting surface. A new QImage holds undefined pixels, so the
// fill is needed before any check for white, and RGB32 has no transparency to blend in.
QImage WhiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The resolution decides the pixel size of text: 3780 dots per metre * 0.0254 is 96.01, which
    // the canvas reports as 96 PixelsPerInch. Left unset, font sizes would follow Qt's default for
    // images.
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

// Draws a month without marks. The painter and canvas are declared after the image, so they are
// destroyed before anything they draw on.
QImage RenderSheet(int year, unsigned month, int w, int h, const DisplayChoice& display = {})
{
    QImage image = WhiteImage(w, h);
    SheetState sheet;
    ViewState view;
    view.ViewYear = std::uint16_t(year);
    view.ViewMonth = std::uint16_t(month);
    const SheetTexts texts = SheetTexts::Dutch();
    // The date in the context, 1 January 1990, lies far outside the January 2000 sheet that the
    // tests here ask for.
    SheetContext ctx{sheet, view, display, texts, MakeDate(1990, 1, 1)};
    QPainter painter(&image);
    QtCanvas canvas(painter);
    canvas.font.Bold = true;
    DrawMonthSheet(canvas, w, h, ctx);
    return image;
}

// QColor::rgb() sets alpha to 255, and QImage::pixel() does the same for an RGB32 image, so the
// two can be compared as whole numbers.
QRgb Rgb(Colour c)
{
    return ToQColor(c).rgb();
}

TEST(QtCanvasSheet, BarsOfNewYear2000AndAnOutlinedWhiteBar)
{
    const QImage image = RenderSheet(2000, 1, 888, 600);
    // Units are 4: 1 January 2000 is column 0, row 6; bars from y 440 to 480 at x 156, 172, 188 (12 wide).
    EXPECT_EQ(image.pixel(162, 460), Rgb(clGreen));
    // Bars stand 4 units apart and are 3 wide: at 4 pixels a unit they start at 156, 172 and 188,
    // which leaves 4 white pixels after each. These samples are taken 6 pixels into a bar.
    EXPECT_EQ(image.pixel(178, 460), Rgb(clRed));
    EXPECT_EQ(image.pixel(194, 460), Rgb(clBlue));
    EXPECT_EQ(image.pixel(156, 440), Rgb(clGreen)); // the corners are inside, exactly
    EXPECT_EQ(image.pixel(167, 479), Rgb(clGreen));
    EXPECT_EQ(image.pixel(168, 460), Rgb(clWhite)); // gap between the bars
    EXPECT_EQ(image.pixel(162, 480), Rgb(clWhite)); // below the baseline

    // The first white bar of the sheet: a one-pixel black outline round a white inside.
    const Date first = GridFirstDate(2000, 1);
    // The 42 days run down the columns, seven to a column. Index 6, for example, is column 0, row
    // 6: 1 January 2000.
    for (int i = 0; i < 42; ++i) {
        const DayRoster r = RosterForDate(first + std::chrono::days{i});
        const Colour shifts[3] = {r.Morning, r.Afternoon, r.Night};
        for (int s = 0; s < 3; ++s) {
            if (shifts[s] != clWhite)
                continue;
            const int c = i / 7, row = i % 7;
            // right and bottom are one past the bar. For column 0, row 6 and the first shift this
            // gives 156 to 168 across and 440 to 480 down, the same box as the green bar above.
            const int left = (c * 34 + 39 + 4 * s) * 4, right = left + 12;
            const int top = (row * 18 + 2) * 4, bottom = top + 40;
            // The four sides are each sampled at their middle.
            EXPECT_EQ(image.pixel(left, top + 20), Rgb(clBlack));
            EXPECT_EQ(image.pixel(right - 1, top + 20), Rgb(clBlack));
            EXPECT_EQ(image.pixel(left + 6, top), Rgb(clBlack));
            EXPECT_EQ(image.pixel(left + 6, bottom - 1), Rgb(clBlack));
            EXPECT_EQ(image.pixel(left + 6, top + 20), Rgb(clWhite));
            // The pixel diagonally inside the corner is white, so the outline is no thicker than
            // one pixel.
            EXPECT_EQ(image.pixel(left + 1, top + 1), Rgb(clWhite));
            EXPECT_EQ(image.pixel(right, top + 20), Rgb(clWhite));
            // One white bar is enough. The FAIL below is reached when none of the 126 shifts is
            // white, so the test cannot pass without having checked one.
            return;
        }
    }
    FAIL() << "no white bar on the sheet";
}

// The same 4-pixel units apply: the box is 31 units wide and 10 high, and its right and bottom
// edges are exclusive, which is why (879, 543) is still silver.
TEST(QtCanvasSheet, WeekBandIsSilverWithWhiteText)
{
    const QImage image = RenderSheet(2000, 1, 888, 600);
    // The rightmost week box: x 756 to 880, y 504 to 544; its left part carries no text.
    EXPECT_EQ(image.pixel(760, 510), Rgb(clSilver));
    EXPECT_EQ(image.pixel(879, 543), Rgb(clSilver));
    EXPECT_EQ(image.pixel(760, 545), Rgb(clWhite));
    int white = 0;
    // Searches the right-hand 40 pixels of the box. Blended edge pixels of the digit are not pure
    // white and do not count, hence a low threshold instead of an exact number.
    for (int x = 840; x < 880; ++x)
        for (int y = 504; y < 544; ++y)
            white += image.pixel(x, y) == Rgb(clWhite);
    EXPECT_GT(white, 20); // the digit "5"
}

TEST(QtCanvas, ArialResolvesToArialMetricsAndPointsScaleByDpi)
{
    QImage image = WhiteImage(200, 100);
    QPainter painter(&image);
    QtCanvas canvas(painter);
    EXPECT_EQ(canvas.font.PixelsPerInch, 96);
    // 40 * 96 / 72 is 53.3, rounded to 53. The reference font below is sized in pixels so that it
    // does not depend on the same conversion.
    canvas.font.Size = 40; // 53 pixels at 96 dpi
    canvas.font.Bold = true;

    QFont reference(QStringLiteral("Liberation Sans"));
    reference.setPixelSize(53);
    reference.setBold(true);
    const QFontInfo info(reference);
    // QFontInfo tells which font was really matched. Without this stop a missing font would be
    // replaced silently, and the widths below would be compared with those of some other face.
    ASSERT_EQ(info.family(), QStringLiteral("Liberation Sans")) << "fonts-liberation is missing";
    const QFontMetrics m(reference, &image);
    EXPECT_EQ(canvas.TextWidth("2000"), m.horizontalAdvance(QStringLiteral("2000")));
    EXPECT_EQ(canvas.TextHeight("2000"), m.ascent() + m.descent());

    // Arial itself, if asked of Qt, also lands on Liberation Sans (fontconfig's metric alias).
    QFont arial(QStringLiteral("Arial"));
    EXPECT_EQ(QFontInfo(arial).family(), QStringLiteral("Liberation Sans"));

    // The same text at 600 dpi is 333 pixels high in em: 40 * 600 / 72.
    QImage printerLike(10, 10, QImage::Format_RGB32);
    // 23622 dots per metre * 0.0254 is just under 600, so the resolution has to be rounded, not
    // cut off, to give 600.
    printerLike.setDotsPerMeterX(23622);
    printerLike.setDotsPerMeterY(23622);
    QPainter p2(&printerLike);
    QtCanvas big(p2);
    EXPECT_EQ(big.font.PixelsPerInch, 600);
    big.font.Size = 40;
    big.font.Bold = true;
    QFont ref600(reference);
    ref600.setPixelSize(333);
    EXPECT_EQ(big.TextWidth("2000"), QFontMetrics(ref600, &printerLike).horizontalAdvance(QStringLiteral("2000")));
}

TEST(QtCanvas, AlignmentsMeetOnTheBaseline)
{
    // Top, baseline and bottom placements are the same text shifted by ascent and descent.
    for (int size : {8, 60}) {
        // Each call draws on a fresh image, so whole images can be compared and a shift of a
        // single pixel shows.
        auto draw = [&](TextAlign align, int y) {
            QImage img = WhiteImage(300, 240);
            QPainter p(&img);
            QtCanvas cv(p);
            cv.font.Size = size;
            // With a filled brush the text's cell would be painted as well; Clear leaves just the
            // glyphs.
            cv.brush.Style = BrushStyle::Clear;
            cv.textAlign = align;
            cv.TextOut(10, y, "Hg2");
            return img;
        };
        QImage metricsImage = WhiteImage(1, 1);
        QPainter mp(&metricsImage);
        QtCanvas mc(mp);
        mc.font.Size = size;
        QFont f(QStringLiteral("Liberation Sans"));
        // Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11 and 60
        // points give 80.
        f.setPixelSize((size * 96 + 36) / 72);
        const QFontMetrics fm(f, &metricsImage);
        // The shifts below come from fm, so the canvas must first agree with it on the height.
        ASSERT_EQ(mc.TextHeight("Hg2"), fm.ascent() + fm.descent());
        const QImage base = draw(TextAlign::BaselineLeft, 170);
        EXPECT_EQ(draw(TextAlign::TopLeft, 170 - fm.ascent()), base) << size;
        EXPECT_EQ(draw(TextAlign::BottomLeft, 170 + fm.descent()), base) << size;
    }
}

// The cell is as large as TextWidth and TextHeight say: its first and last pixels have the brush
// colour, and the pixels just past it stay white.
TEST(QtCanvas, OpaqueTextFillsItsCellAndTextRectClips)
{
    QImage img = WhiteImage(200, 100);
    QPainter p(&img);
    QtCanvas cv(p);
    cv.font.Size = 20;
    cv.font.Colour = clWhite;
    cv.brush.SetColour(clGray);
    cv.textAlign = TextAlign::TopLeft;
    const int w = cv.TextWidth("88"), h = cv.TextHeight("88");
    cv.TextOut(10, 10, "88");
    EXPECT_EQ(img.pixel(10, 10), Rgb(clGray));
    EXPECT_EQ(img.pixel(10 + w - 1, 10 + h - 1), Rgb(clGray));
    EXPECT_EQ(img.pixel(10 + w, 10), Rgb(clWhite));
    EXPECT_EQ(img.pixel(10, 10 + h), Rgb(clWhite));

    // Text that overhangs the rectangle is cut at its edge.
    cv.font.Colour = clBlack;
    cv.brush.SetColour(clSilver);
    // The text starts 5 pixels left of the rectangle and 10 above it. The rectangle is filled up
    // to, but not including, its right and bottom: 119 and 59 are the last silver column and row.
    cv.TextRect(Rect{100, 50, 120, 60}, 95, 40, "8888");
    EXPECT_EQ(img.pixel(100, 50), Rgb(clSilver));
    EXPECT_EQ(img.pixel(119, 59), Rgb(clSilver));
    // The scan starts at x 90, clear of the gray cell drawn above, and skips the rectangle itself.
    for (int x = 90; x < 200; ++x)
        for (int y = 30; y < 100; ++y)
            if (x < 100 || x >= 120 || y < 50 || y >= 60) {
                ASSERT_EQ(img.pixel(x, y), Rgb(clWhite)) << x << ',' << y;
            }
}

TEST(QtCanvas, LinesExcludeTheirEndAndCentreThePen)
{
    QImage img = WhiteImage(50, 50);
    QPainter p(&img);
    QtCanvas cv(p);
    // A pen of width 0 still draws a line one pixel thick: row 10 is black, rows 9 and 11 are not.
    cv.pen.Width = 0;
    cv.Line(5, 10, 20, 10);
    EXPECT_EQ(img.pixel(5, 10), Rgb(clBlack));
    EXPECT_EQ(img.pixel(19, 10), Rgb(clBlack));
    EXPECT_EQ(img.pixel(20, 10), Rgb(clWhite));
    EXPECT_EQ(img.pixel(10, 9), Rgb(clWhite));
    EXPECT_EQ(img.pixel(10, 11), Rgb(clWhite));
    // Three pixels centred on y 30 are rows 29 to 31.
    cv.pen.Width = 3;
    cv.Line(5, 30, 20, 30);
    EXPECT_EQ(img.pixel(10, 29), Rgb(clBlack));
    EXPECT_EQ(img.pixel(10, 31), Rgb(clBlack));
    EXPECT_EQ(img.pixel(10, 28), Rgb(clWhite));
    EXPECT_EQ(img.pixel(10, 32), Rgb(clWhite));
}

// Large text comes from pre-rendered images on raster devices; it must look as drawn directly.
TEST(QtCanvas, CachedLargeTextLooksAsDrawnDirectly)
{
    // The cases vary colour, width and shape; "Qj" also reaches below the baseline.
    const std::pair<Colour, const char*> cases[]
        = {{clBlack, "28"}, {clSilver, "31"}, {clRed, "1"}, {clBlack, "W"}, {clBlack, "Qj"}};
    for (const auto& [colour, text] : cases) {
        QImage cached = WhiteImage(400, 200);
        {
            QPainter p(&cached);
            QtCanvas cv(p);
            // 72 points at 96 dpi are 96 pixels, the size set directly on the reference font
            // below.
            cv.font.Size = 72; // 96 px
            cv.font.Bold = true;
            cv.font.Colour = colour;
            cv.brush.Style = BrushStyle::Clear;
            cv.textAlign = TextAlign::BaselineLeft;
            cv.TextOut(20, 150, text);
            cv.TextOut(200, 150, text); // the second one from the cache
        }
        QImage direct = WhiteImage(400, 200);
        {
            QPainter p(&direct);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            QFont f;
            f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
            f.setPixelSize(96);
            f.setBold(true);
            p.setFont(f);
            p.setPen(ToQColor(colour));
            // drawText with a point takes y as the baseline, which matches BaselineLeft above.
            p.drawText(QPoint(20, 150), QString::fromLatin1(text));
            p.drawText(QPoint(200, 150), QString::fromLatin1(text));
        }
        int worst = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x) {
                const QColor a = cached.pixelColor(x, y), b = direct.pixelColor(x, y);
                // The difference of a pixel is that of its worst colour channel, so an error in
                // one channel is not averaged away.
                const int d = std::max(
                    {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
                worst = std::max(worst, d);
            }
        // Two steps out of 255 leave room for rounding when a pre-rendered image is blended in.
        EXPECT_LE(worst, 2) << text;
        // Both cuts begin at their text's own x, 20 and 200, so equal drawings give equal images;
        // here no tolerance is allowed.
        EXPECT_EQ(cached.copy(20, 0, 180, 200), cached.copy(200, 0, 180, 200)); // cache hit == first draw
        // Two blank images would pass the comparisons above, so the drawn pixels are counted too.
        int ink = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                ink += cached.pixel(x, y) != Rgb(clWhite);
        EXPECT_GT(ink, 1000) << text; // there is text at all
    }
}

// On paper text stays text: the image cache is for pixels only.
TEST(QtCanvasSheet, PdfHoldsVectorTextNoImages)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.pdf");
    {
        QPdfWriter pdf(path);
        // The resolution must be set before the painter and canvas exist, since the canvas takes
        // its PixelsPerInch from the device.
        pdf.setResolution(600);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&pdf);
        QtCanvas canvas(painter);
        EXPECT_EQ(canvas.font.PixelsPerInch, 600);
        canvas.font.Bold = true;
        SheetState sheet;
        ViewState view;
        const DisplayChoice display{true, false, clRed};
        const SheetTexts texts = SheetTexts::Dutch();
        SheetContext ctx{sheet, view, display, texts, MakeDate(2000, 1, 1)};
        DrawMonthSheet(canvas, pdf.width(), pdf.height(), ctx);
    }
    // The file is complete once the painter has ended and the writer is gone, which the closed
    // block ensures.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_GT(bytes.size(), 1000);
    // An almost empty file would hold no images either, so the size check above and the font check
    // below give this one its meaning. "/FontFile" also matches the longer keys "/FontFile2" and
    // "/FontFile3".
    EXPECT_FALSE(bytes.contains("/Subtype /Image"));
    EXPECT_TRUE(bytes.contains("/FontFile")); // the embedded font of the text
}

TEST(QtCanvas, ToFontTakesFaceStyleAndPointsOfAQtFont)
{
    QFont q(QStringLiteral("Liberation Serif"), 11, QFont::Bold);
    q.setItalic(true);
    q.setUnderline(true);
    q.setStrikeOut(true);
    Font expected;
    expected.Name = "Liberation Serif";
    expected.Size = 11;
    expected.Bold = expected.Italic = expected.Underline = expected.StrikeOut = true;
    // The resolution comes from the second argument, not from the QFont.
    expected.PixelsPerInch = 300;
    EXPECT_EQ(ToFont(q, 300), expected);

    // Sized in pixels, a font has no point size: the window font's 8 points stand in.
    QFont pixels(QStringLiteral("Arial"));
    pixels.setPixelSize(20);
    // QFont::pointSize() is -1 for a font sized in pixels and must not end up in Size. Comparing
    // with Font{} checks the other fields as well.
    EXPECT_EQ(ToFont(pixels), Font{});
}

TEST(LocaleTexts, DutchLocaleGivesSundayFirstNames)
{
    // QLocale numbers the days from Monday as 1 to Sunday as 7, while WeekdayNames starts with
    // Sunday at index 0, so both ends of the array are checked.
    const SheetTexts t = SheetTextsFromLocale(QLocale(QLocale::Dutch, QLocale::Netherlands), "credit");
    EXPECT_EQ(t.WeekdayNames[0], "zondag");
    EXPECT_EQ(t.WeekdayNames[6], "zaterdag");
    EXPECT_EQ(t.MonthNames[0], "januari");
    EXPECT_EQ(t.MonthNames[11], "december");
    EXPECT_EQ(t.CreditText, "credit");
    // The built-in Dutch names must equal the locale's, or the same sheet would read differently
    // depending on its source of texts. The credit is left out, as it was passed in above.
    const SheetTexts d = SheetTexts::Dutch();
    EXPECT_EQ(d.WeekdayNames, t.WeekdayNames);
    EXPECT_EQ(d.MonthNames, t.MonthNames);
}

} // namespace
} // namespace wd
