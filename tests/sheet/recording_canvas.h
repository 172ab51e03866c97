#pragma once
// A canvas that records every operation with the state it was drawn in. Text metrics are
// simple and exact: a text is (characters x font size) wide and (font size) high.
#include "sheet/canvas.h"

#include <string>
#include <vector>

namespace wd::test {

enum class OpKind { TextOut, TextRect, Rectangle, FillRect, Line };

struct Op {
    OpKind kind;
    int x = 0, y = 0;   // TextOut/TextRect: reference point; Line: start
    int x2 = 0, y2 = 0; // Line: end
    Rect rect;          // TextRect, Rectangle, FillRect
    std::string text;
    Font font;
    TextAlign align = TextAlign::TopLeft;
    Brush brush;
    Pen pen;
};

class RecordingCanvas final : public Canvas {
public:
    std::vector<Op> ops;

    static int Chars(std::string_view s)
    {
        int n = 0;
        for (unsigned char ch : s)
            n += (ch & 0xC0) != 0x80;
        return n;
    }

    void TextOut(int x, int y, std::string_view utf8) override
    {
        Op op = Snapshot(OpKind::TextOut);
        op.x = x;
        op.y = y;
        op.text = std::string(utf8);
        ops.push_back(op);
    }
    void TextRect(const Rect& r, int x, int y, std::string_view utf8) override
    {
        Op op = Snapshot(OpKind::TextRect);
        op.rect = r;
        op.x = x;
        op.y = y;
        op.text = std::string(utf8);
        ops.push_back(op);
    }
    int TextWidth(std::string_view utf8) override { return Chars(utf8) * font.Size; }
    int TextHeight(std::string_view) override { return font.Size; }
    void Rectangle(const Rect& r) override
    {
        Op op = Snapshot(OpKind::Rectangle);
        op.rect = r;
        ops.push_back(op);
    }
    void FillRect(const Rect& r) override
    {
        Op op = Snapshot(OpKind::FillRect);
        op.rect = r;
        ops.push_back(op);
    }
    void Line(int x1, int y1, int x2, int y2) override
    {
        Op op = Snapshot(OpKind::Line);
        op.x = x1;
        op.y = y1;
        op.x2 = x2;
        op.y2 = y2;
        ops.push_back(op);
    }

    // The text operations drawing exactly this text.
    std::vector<Op> Texts(std::string_view text) const
    {
        std::vector<Op> out;
        for (const Op& op : ops)
            if ((op.kind == OpKind::TextOut || op.kind == OpKind::TextRect) && op.text == text)
                out.push_back(op);
        return out;
    }
    std::vector<Op> Of(OpKind kind) const
    {
        std::vector<Op> out;
        for (const Op& op : ops)
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }

private:
    Op Snapshot(OpKind kind) const
    {
        Op op;
        op.kind = kind;
        op.font = font;
        op.align = textAlign;
        op.brush = brush;
        op.pen = pen;
        return op;
    }
};

} // namespace wd::test
