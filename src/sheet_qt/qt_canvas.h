#pragma once
// The sheet's canvas over a QPainter: a widget, a QImage or a QPrinter.
#include "sheet/canvas.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

class QFont;
class QImage;
class QPainter;

namespace wd {

QColor ToQColor(Colour c);

// The main window's font (Arial, bold, 8 pt): the sheet keeps its face and style and sets its
// own sizes, on screen, on paper and in the command line's images.
inline Font WindowFont()
{
    Font f;
    f.Name = kWindowFace;
    f.Size = 8;
    f.Bold = true;
    return f;
}

// A canvas font as a Qt font in points: its face (where Arial is missing, the faces with its
// metrics), size and style. The one way from a Font to a QFont.
QFont ToQFont(const Font& font);

// The face and style of a Qt font for the canvas, at the device's pixels per inch. A font
// sized in pixels has no point size: it takes the window font's 8 points.
Font ToFont(const QFont& font, int pixelsPerInch = kScreenDpi);

// Gives an image the screen's resolution (kScreenDpi), so a sheet drawn into it matches the
// window pixel for pixel.
void SetScreenResolution(QImage& image);

class QtCanvas final : public Canvas {
public:
    // The font's pixels per inch is the painter device's logical resolution.
    explicit QtCanvas(QPainter& painter);
    ~QtCanvas() override;

    void TextOut(int x, int y, std::string_view utf8) override;
    void TextRect(const Rect& r, int x, int y, std::string_view utf8) override;
    int TextWidth(std::string_view utf8) override;
    int TextHeight(std::string_view utf8) override;
    void Rectangle(const Rect& r) override;
    void FillRect(const Rect& r) override;
    void Line(int x1, int y1, int x2, int y2) override;

private:
    struct FontEntry;
    const FontEntry& Resolve();
    int BaselineY(const FontEntry& fe, int y) const;
    void DrawText(const FontEntry& fe, int x, int baseline, const QString& text);

    QPainter& painter_;
    bool raster_ = false; // pixels (window, image): large text may come from the text cache
    std::vector<std::unique_ptr<FontEntry>> fonts_;
};

} // namespace wd
