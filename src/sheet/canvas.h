#pragma once
// The drawing surface the month sheet draws on. Modelled on a GDI device context:
// font, pen and brush are plain state read by the drawing operations.
#include "rules/roster.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wd {

// Device rectangle; a filled rectangle covers x in [Left, Right) and y in [Top, Bottom).
struct Rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Where the point given to a text operation lies on the text.
enum class TextAlign {
    BaselineLeft, // left end of the baseline
    TopLeft,      // top-left corner of the text cell
    BottomLeft,   // bottom-left corner of the text cell
};

// The face of every text of the window, the sheet and the printed pages.
inline constexpr const char* kWindowFace = "Arial";

// The resolution the sheet's font sizes assume: a screen's.
inline constexpr int kScreenDpi = 96;

struct Font {
    std::string Name = kWindowFace;
    int Size = 8; // points
    wd::Colour Colour = clBlack;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int PixelsPerInch = kScreenDpi; // of the device; set by the canvas, not by the drawing code

    void SetRegular() { Bold = Italic = Underline = StrikeOut = false; }
    friend bool operator==(const Font&, const Font&) = default;
};

struct Pen {
    wd::Colour Colour = clBlack;
    int Width = 1; // device pixels; 0 draws the thinnest line the device has
};

enum class BrushStyle { Solid, Clear };

struct Brush {
    wd::Colour Colour = clWhite;
    BrushStyle Style = BrushStyle::Solid;
    // Choosing a colour makes the brush solid, as on a GDI canvas.
    void SetColour(wd::Colour c)
    {
        Colour = c;
        Style = BrushStyle::Solid;
    }
};

class Canvas {
public:
    virtual ~Canvas() = default;

    Font font;
    Pen pen;
    Brush brush;
    TextAlign textAlign = TextAlign::TopLeft;

    // Text at (x, y) placed by textAlign; with a solid brush the text cell is filled first.
    virtual void TextOut(int x, int y, std::string_view utf8) = 0;
    // Text at (x, y) placed by textAlign, clipped to r; with a solid brush r is filled first.
    virtual void TextRect(const Rect& r, int x, int y, std::string_view utf8) = 0;
    virtual int TextWidth(std::string_view utf8) = 0;
    virtual int TextHeight(std::string_view utf8) = 0;
    // Outline in the pen, inside in the brush (nothing inside when the brush is clear), within r.
    virtual void Rectangle(const Rect& r) = 0;
    // r filled with the brush colour, no outline.
    virtual void FillRect(const Rect& r) = 0;
    // A line in the pen from (x1, y1) towards (x2, y2); the end point itself is not drawn.
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
};

} // namespace wd
