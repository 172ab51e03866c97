#pragma once
// The sheet's canvas over a QPainter: a widget, a QImage or a QPrinter.
#include "sheet/canvas.h"

#include <QColor>
#include <QLocale>

class QPainter;

namespace wd {

QColor ToQColor(Colour c);

class QtCanvas final : public Canvas {
public:
    // The font's pixels per inch is the painter device's logical resolution.
    explicit QtCanvas(QPainter& painter);

    void TextOut(int x, int y, std::string_view utf8) override;
    void TextRect(const Rect& r, int x, int y, std::string_view utf8) override;
    int TextWidth(std::string_view utf8) override;
    int TextHeight(std::string_view utf8) override;
    void Rectangle(const Rect& r) override;
    void FillRect(const Rect& r) override;
    void Line(int x1, int y1, int x2, int y2) override;

    QPainter& painter() { return painter_; }

private:
    QPainter& painter_;
};

} // namespace wd
