/*
 * Shapes short texts per font, keeps the result, and turns it into glyph runs for a painter.
 * Expect() only queues texts; the first Text() call for a queued one lays out that font's whole
 * queue, while a text that was not announced is laid out by itself. The caller then takes a
 * position from Origin(), hands both to Runs::Add(), and Runs::Draw() paints what was gathered.
 * Laid texts stay in their font's map until Forget().
 */
#include "glyph_texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace wd {

GlyphTexts::PerFont& GlyphTexts::Of(const QFont& font)
{
    for (const auto& pf : fonts_)
        if (pf->font == font)
            return *pf;
    // Each PerFont has its own allocation, so references to it, and to the Laid entries in its
    // map, survive growth of the vector.
    fonts_.push_back(std::make_unique<PerFont>());
    fonts_.back()->font = font;
    return *fonts_.back();
}

std::size_t GlyphTexts::Count() const
{
    std::size_t n = 0;
    for (const auto& pf : fonts_)
        n += pf->laid.size();
    return n;
}

void GlyphTexts::Expect(const QFont& font, const QStringList& texts)
{
    PerFont& pf = Of(font);
    // Empty texts must stay out of the queue: LayOutTogether() reads the glyph at to - 1, which an
    // empty text does not have.
    for (const QString& t : texts)
        if (!t.isEmpty() && !pf.laid.count(t) && !pf.expected.contains(t))
            pf.expected << t;
}

GlyphTexts::Laid GlyphTexts::LayOutAlone(const QFont& font, const QString& text)
{
    Laid laid;
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true); // keeps the shaped glyphs for glyphRuns()
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    laid.width = line.naturalTextWidth();
    laid.advance = line.horizontalAdvance();
    laid.height = line.ascent() + line.descent();
    // A text whose characters come from several fonts, through fallback, gives several runs and so
    // several pieces.
    for (const QGlyphRun& run : layout.glyphRuns())
        laid.pieces.push_back({run.rawFont(), run.glyphIndexes(), run.positions()});
    return laid;
}

void GlyphTexts::LayOutTogether(PerFont& pf)
{
    const QStringList texts = std::exchange(pf.expected, {});
    const QString line = texts.join(u' ');
    QTextLayout layout(line, pf.font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap); // one line: where it could break is not asked
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine textLine = layout.createLine();
    layout.endLayout();
    // With one run and equal counts, a character's index in the line is also its glyph's index,
    // which the slicing below relies on.
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // One font and one glyph per character, or each text on its own.
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != line.size()) {
        for (const QString& t : texts)
            pf.laid.emplace(t, LayOutAlone(pf.font, t));
        return;
    }
    const QRawFont raw = runs[0].rawFont();
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> at = runs[0].positions();
    const qreal height = textLine.ascent() + textLine.descent();
    const QFontMetricsF fm(pf.font);
    qsizetype from = 0;
    for (const QString& t : texts) {
        const qsizetype to = from + t.size();
        // For "12" and "7" the line is "12 7": "12" has from 0 and to 2 and ends where the blank
        // at 2 starts; "7" has from 3 and to 4, the line's size, so it ends at the line's advance.
        const qreal end = to < line.size() ? at[to].x() : textLine.horizontalAdvance();
        // The last glyph as wide before the blank as at the end of a line: not kerned with it.
        const QList<QPointF> own = raw.advancesForGlyphIndexes({glyphs[to - 1]});
        if (own.isEmpty() || own[0].x() != end - at[to - 1].x()) {
            pf.laid.emplace(t, LayOutAlone(pf.font, t));
        } else {
            Laid laid;
            laid.height = height;
            laid.advance = end - at[from].x();
            // A negative right bearing is ink past the advance: -1.5 adds 1.5 to the width, a
            // positive one adds nothing.
            laid.width = laid.advance + std::max<qreal>(0, -fm.rightBearing(t.back()));
            Piece piece{raw, glyphs.mid(from, t.size()), {}};
            piece.at.reserve(t.size());
            for (qsizetype i = from; i < to; ++i)
                piece.at << QPointF(at[i].x() - at[from].x(), at[i].y());
            laid.pieces.push_back(std::move(piece));
            pf.laid.emplace(t, std::move(laid));
        }
        from = to + 1;
    }
}

const GlyphTexts::Laid& GlyphTexts::Text(const QFont& font, const QString& text)
{
    PerFont& pf = Of(font);
    if (auto it = pf.laid.find(text); it != pf.laid.end())
        return it->second;
    // Both branches of LayOutTogether() store every queued text, so at() finds this one.
    if (!text.isEmpty() && pf.expected.contains(text)) {
        LayOutTogether(pf);
        return pf.laid.at(text);
    }
    return pf.laid.emplace(text, text.isEmpty() ? Laid{} : LayOutAlone(font, text)).first->second;
}

// In a rect at x 10, 100 wide, an advance of 40 gives x 70 for right and 40 for centre; without a
// matching flag the text starts left and top.
QPointF GlyphTexts::Origin(const Laid& laid, const QRect& rect, int flags)
{
    qreal x = rect.x();
    if (flags & Qt::AlignRight)
        x += rect.width() - laid.advance;
    else if (flags & Qt::AlignHCenter)
        x += (rect.width() - laid.advance) / 2;
    qreal y = rect.y();
    if (flags & Qt::AlignVCenter)
        y += (rect.height() - laid.height) / 2;
    else if (flags & Qt::AlignBottom)
        y += rect.height() - laid.height;
    return {x, y};
}

void GlyphTexts::Runs::Add(const Laid& laid, QPointF origin)
{
    for (const Piece& piece : laid.pieces) {
        auto it
            = std::find_if(gathered_.begin(), gathered_.end(), [&](const Gathered& g) { return g.font == piece.font; });
        if (it == gathered_.end())
            it = gathered_.insert(gathered_.end(), Gathered{piece.font, {}, {}});
        // Glyphs and positions grow in step, one position per glyph. The origin is added here, so
        // Draw() can paint each run at (0, 0).
        it->glyphs += piece.glyphs;
        for (const QPointF& p : piece.at)
            it->at.push_back(origin + p);
    }
}

void GlyphTexts::Runs::Draw(QPainter& painter) const
{
    for (const Gathered& g : gathered_) {
        QGlyphRun run;
        run.setRawFont(g.font);
        run.setGlyphIndexes(g.glyphs);
        run.setPositions(g.at);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

} // namespace wd
