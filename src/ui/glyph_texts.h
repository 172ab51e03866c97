#pragma once
// Short texts a window draws over and over (figures, captions, month names), laid out once and
// drawn from their glyphs, exactly where QPainter::drawText would draw them.
//
// Laying out costs little per character and much per text: the text engine is set up and the
// shaper called once for each. So the texts a window is about to draw are announced, and laid out
// together as one line, separated by blanks; each text's glyphs are then taken from its place in
// that line. That is the text as laid out alone as long as the font does not kern a text's last
// glyph with the blank after it, which the line shows, and makes one glyph of each character;
// where it does not, the text is laid out on its own.
#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;

namespace wd {

class GlyphTexts {
public:
    struct Piece {
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> at; // from the line's left end and top
    };
    struct Laid {
        qreal width = 0;   // as far as its ink reaches: what must fit
        qreal advance = 0; // to where the next text would begin: what is aligned
        qreal height = 0;  // of its font's line, as drawText centres it
        std::vector<Piece> pieces;
    };

    // Texts about to be drawn in the font: the first of them asked for lays them all out at once.
    void Expect(const QFont& font, const QStringList& texts);
    // The text in the font; the reference stays valid until Forget().
    const Laid& Text(const QFont& font, const QString& text);
    // Lays out everything again, as after a font or style change; every Laid given out is gone.
    void Forget() { fonts_.clear(); }
    // How many texts are kept, in all fonts.
    std::size_t Count() const;

    // The point drawText(rect, flags, text) puts the text's line at: aligned by its advance, so a
    // last glyph that reaches past it (the f of "Verlof") hangs over as it does there.
    static QPointF Origin(const Laid& laid, const QRect& rect, int flags);

    // Glyphs gathered from many texts, one run per font, to be drawn in one call each.
    class Runs {
    public:
        void Add(const Laid& laid, QPointF origin);
        void Draw(QPainter& painter) const;
        void Clear() { gathered_.clear(); }

    private:
        struct Gathered {
            QRawFont font;
            QList<quint32> glyphs;
            QList<QPointF> at;
        };
        std::vector<Gathered> gathered_;
    };

private:
    struct PerFont {
        QFont font;
        std::unordered_map<QString, Laid> laid;
        QStringList expected; // not laid out yet
    };
    PerFont& Of(const QFont& font);
    static Laid LayOutAlone(const QFont& font, const QString& text);
    static void LayOutTogether(PerFont& pf);

    std::vector<std::unique_ptr<PerFont>> fonts_;
};

} // namespace wd
