#include "figures_grid.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <map>

namespace wd {

namespace {

// Captions and the month column read from the left, the figures line up on the right.
Qt::Alignment AlignmentOf(std::size_t column)
{
    return (column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

} // namespace

FiguresGrid::FiguresGrid(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

FiguresGrid::~FiguresGrid() = default;

QFont FiguresGrid::FontOf(bool bold) const
{
    QFont f = font();
    f.setBold(bold);
    return f;
}

namespace {

constexpr QStringView kFigureChars = u"0123456789,";

int FigureIndex(QChar c)
{
    return c == u',' ? 10 : (c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1);
}

} // namespace

// Shapes every ordered pair of the digits and the comma once (a de Bruijn sequence holds each
// pair once). The figures are put together from single glyphs only when every pair comes out as
// the two glyphs with their own advances: no kerning, ligature or other substitution among them.
FiguresGrid::Figures FiguresGrid::ProbeFigures(const QFont& font)
{
    Figures fig;
    const qsizetype n = kFigureChars.size();
    QString probe;
    std::vector<qsizetype> a(std::size_t(2 * n), 0);
    const auto build = [&](auto& self, qsizetype t, qsizetype p) -> void {
        if (t > 2) {
            if (2 % p == 0)
                for (qsizetype j = 1; j <= p; ++j)
                    probe += kFigureChars[a[std::size_t(j)]];
            return;
        }
        a[std::size_t(t)] = a[std::size_t(t - p)];
        self(self, t + 1, p);
        for (qsizetype j = a[std::size_t(t - p)] + 1; j < n; ++j) {
            a[std::size_t(t)] = j;
            self(self, t + 1, t);
        }
    };
    build(build, 1, 1);
    probe += probe[0]; // the pair that wraps round

    QTextLayout layout(probe, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != probe.size())
        return fig;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> at = runs[0].positions();
    bool seen[11] = {};
    for (qsizetype i = 0; i < probe.size(); ++i) {
        const int k = FigureIndex(probe[i]);
        const qreal advance = (i + 1 < probe.size() ? at[i + 1].x() : line.horizontalAdvance()) - at[i].x();
        if (at[i].y() != at[0].y())
            return fig;
        if (!seen[k]) {
            seen[k] = true;
            fig.glyph[k] = glyphs[i];
            fig.advance[k] = advance;
        } else if (fig.glyph[k] != glyphs[i] || fig.advance[k] != advance)
            return fig;
    }
    const QFontMetricsF fm(font);
    for (QChar c : kFigureChars)
        fig.overhang = std::max(fig.overhang, -fm.rightBearing(c));
    fig.font = runs[0].rawFont();
    fig.baseline = at[0].y();
    fig.usable = true;
    return fig;
}

// A fact of the font: probed once a font in the run. The table is never destroyed: its raw fonts
// must not outlive the application's fonts, which go before static objects do.
const FiguresGrid::Figures& FiguresGrid::FiguresOf(bool bold)
{
    if (!figures_[bold ? 1 : 0]) {
        static auto* probed = new std::map<QString, Figures>;
        const QFont f = FontOf(bold);
        auto it = probed->find(f.key());
        if (it == probed->end())
            it = probed->emplace(f.key(), ProbeFigures(f)).first;
        figures_[bold ? 1 : 0] = &it->second;
    }
    return *figures_[bold ? 1 : 0];
}

std::size_t FiguresGrid::FontIndex(const QRawFont& font)
{
    const auto it = std::find(fonts_.begin(), fonts_.end(), font);
    if (it != fonts_.end())
        return std::size_t(it - fonts_.begin());
    fonts_.push_back(font);
    return fonts_.size() - 1;
}

void FiguresGrid::Take(Laid& laid, const QList<QGlyphRun>& runs)
{
    for (const QGlyphRun& run : runs)
        laid.pieces.push_back({FontIndex(run.rawFont()), run.glyphIndexes(), run.positions()});
}

const FiguresGrid::Laid& FiguresGrid::LaidOut(const QString& text, bool bold)
{
    auto [it, added] = laid_[bold ? 1 : 0].try_emplace(text);
    Laid& laid = it->second;
    if (!added || text.isEmpty())
        return laid;
    const bool figure = std::all_of(text.begin(), text.end(), [](QChar c) { return FigureIndex(c) >= 0; });
    if (const Figures& fig = FiguresOf(bold); figure && fig.usable) {
        QList<quint32> glyphs;
        QList<QPointF> at;
        qreal x = 0;
        for (QChar c : text) {
            const int k = FigureIndex(c);
            glyphs << fig.glyph[k];
            at << QPointF(x, fig.baseline);
            x += fig.advance[k];
        }
        laid.advance = x;
        laid.width = x + fig.overhang;
        laid.pieces.push_back({FontIndex(fig.font), glyphs, at});
        return laid;
    }
    QTextLayout layout(text, FontOf(bold));
    layout.setCacheEnabled(true); // keeps the shaped glyphs for glyphRuns()
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    laid.width = line.naturalTextWidth();
    laid.advance = line.horizontalAdvance();
    Take(laid, layout.glyphRuns());
    return laid;
}

void FiguresGrid::SetTable(const FiguresTable& table)
{
    columns_ = table.columns.size();
    rows_ = table.rows.size();
    cells_.clear();
    cells_.reserve(columns_ * (rows_ + 1));
    for (const std::string& c : table.columns)
        cells_.push_back(QString::fromStdString(c));
    for (const auto& row : table.rows)
        for (std::size_t c = 0; c < columns_; ++c)
            cells_.push_back(c < row.size() ? QString::fromStdString(row[c]) : QString());
    groups_.clear();
    spans_.clear();
    for (const ColumnGroup& g : table.groups) {
        groups_.push_back(QString::fromStdString(g.caption));
        spans_.push_back(g.columns);
    }
    // Texts of many years make a long list; start again now and then.
    if (laid_[0].size() + laid_[1].size() > 4096) {
        laid_[0].clear();
        laid_[1].clear();
        fonts_.clear();
    }
    Measure();
}

// Each column as wide as its widest text, the bold total included; a group caption wider than its
// columns widens the last of them, as on the terminal.
void FiguresGrid::Measure()
{
    const QFontMetrics fm(font());
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetricsF plain(font()), bold(boldFont);
    hpad_ = std::max(3, fm.height() / 4);
    vpad_ = std::max(2, fm.height() / 6);
    lineHeight_ = std::max(plain.ascent() + plain.descent(), bold.ascent() + bold.descent());
    row_ = 1 + vpad_ + int(std::ceil(lineHeight_)) + vpad_;

    const std::size_t n = columns_;
    const std::size_t rows = rows_;
    laidCells_.resize(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i)
        laidCells_[i] = &LaidOut(cells_[i], rows && i / n == rows);
    laidGroups_.resize(groups_.size());
    for (std::size_t g = 0; g < groups_.size(); ++g)
        laidGroups_[g] = &LaidOut(groups_[g], false);
    std::vector<int> width(n, 0);
    for (std::size_t c = 0; c < n; ++c) {
        qreal widest = 0;
        for (std::size_t r = 0; r <= rows; ++r)
            widest = std::max(widest, laidCells_[r * n + c]->width);
        width[c] = 1 + hpad_ + int(std::ceil(widest)) + hpad_;
    }
    std::size_t first = 0;
    for (std::size_t g = 0; g < spans_.size(); ++g) {
        const std::size_t columns = spans_[g];
        if (columns == 0 || first + columns > n)
            break;
        int span = 0;
        for (std::size_t c = first; c < first + columns; ++c)
            span += width[c];
        const int need = 1 + hpad_ + int(std::ceil(laidGroups_[g]->width)) + hpad_;
        if (need > span)
            width[first + columns - 1] += need - span;
        first += columns;
    }
    natural_.assign(1, 0);
    for (int w : width)
        natural_.push_back(natural_.back() + w);
    Arrange();
    updateGeometry();
    update();
}

template <typename F>
void FiguresGrid::ForEachText(int shift, F&& f) const
{
    if (x_.size() != natural_.size() || natural_.size() < 2)
        return;
    const std::size_t n = columns_;
    const int textHeight = row_ - 1 - 2 * vpad_;
    const auto at = [&](int row, std::size_t from, std::size_t to) {
        return QRect(shift + x_[from] + 1 + hpad_, row * row_ + 1 + vpad_, x_[to] - x_[from] - 1 - 2 * hpad_,
                     textHeight);
    };
    std::size_t first = 0;
    for (std::size_t g = 0; g < spans_.size(); ++g) {
        const std::size_t columns = spans_[g];
        if (columns == 0 || first + columns > n)
            break;
        if (!groups_[g].isEmpty())
            f(0, groups_[g], *laidGroups_[g], at(0, first, first + columns), Qt::AlignCenter, false);
        first += columns;
    }
    for (std::size_t r = 0; r <= rows_; ++r)
        for (std::size_t c = 0; c < n; ++c)
            if (const QString& text = cells_[r * n + c]; !text.isEmpty())
                f(int(r) + 1, text, *laidCells_[r * n + c], at(int(r) + 1, c, c + 1), AlignmentOf(c),
                  r == rows_);
}

std::vector<FiguresGrid::Placed> FiguresGrid::Texts() const
{
    std::vector<Placed> out;
    ForEachText(scroll_ && Scrolls() ? -scroll_->value() : 0,
                [&](int row, const QString& text, const Laid&, const QRect& rect, Qt::Alignment alignment, bool bold) {
                    out.push_back({row, text, rect, alignment, bold});
                });
    return out;
}

// The columns for the width: their natural widths, the rest shared out among them as on paper;
// narrower, the natural widths and a scroll bar.
void FiguresGrid::Arrange()
{
    x_ = natural_;
    const int natural = NaturalWidth();
    if (natural > 1 && width() > natural) {
        const double scale = double(width() - 1) / double(natural - 1);
        for (int& x : x_)
            x = int(std::lround(double(x) * scale));
    }
    runsFor_ = -1;
    UpdateScrollBar();
}

// The glyphs of every text at its place, gathered into one run per font.
void FiguresGrid::GatherGlyphs()
{
    runsFor_ = width();
    std::vector<QList<quint32>> glyphs(fonts_.size());
    std::vector<QList<QPointF>> positions(fonts_.size());
    for (std::size_t f = 0; f < fonts_.size(); ++f) {
        glyphs[f].reserve(qsizetype(8 * cells_.size()));
        positions[f].reserve(qsizetype(8 * cells_.size()));
    }
    ForEachText(0, [&](int, const QString&, const Laid& laid, const QRect& rect, Qt::Alignment alignment, bool) {
        // Placed as drawText places one line in a rectangle: by its advance, so a last glyph that
        // reaches past it (the f of "Verlof") hangs over as it does there.
        qreal x = rect.x();
        if (alignment & Qt::AlignRight)
            x += rect.width() - laid.advance;
        else if (alignment & Qt::AlignHCenter)
            x += (rect.width() - laid.advance) / 2;
        const QPointF origin(x, rect.y() + (rect.height() - lineHeight_) / 2);
        for (const Piece& piece : laid.pieces) {
            glyphs[piece.font] += piece.glyphs;
            QList<QPointF>& to = positions[piece.font];
            for (const QPointF& p : piece.at)
                to.push_back(origin + p);
        }
    });
    runs_.clear();
    for (std::size_t f = 0; f < fonts_.size(); ++f)
        if (!glyphs[f].isEmpty()) {
            QGlyphRun run;
            run.setRawFont(fonts_[f]);
            run.setGlyphIndexes(glyphs[f]);
            run.setPositions(positions[f]);
            runs_.push_back(run);
        }
}

void FiguresGrid::UpdateScrollBar()
{
    if (!Scrolls()) {
        if (scroll_)
            scroll_->hide();
        return;
    }
    if (!scroll_) {
        scroll_ = new QScrollBar(Qt::Horizontal, this);
        connect(scroll_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    }
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    scroll_->setGeometry(0, TableHeight(), width(), extent);
    scroll_->setRange(0, NaturalWidth() - width());
    scroll_->setPageStep(width());
    scroll_->setSingleStep(std::max(1, row_));
    scroll_->show();
}

void FiguresGrid::paintEvent(QPaintEvent*)
{
    if (runsFor_ != width())
        GatherGlyphs();
    QPainter p(this);
    const QPalette& pal = palette();
    const int height = TableHeight();
    // The table covers the grid's width (spread, or scrolled); only what lies below it is the
    // window's.
    if (x_.size() < 2) {
        p.fillRect(rect(), pal.color(QPalette::Window));
        return;
    }
    if (this->height() > height)
        p.fillRect(QRect(0, height, width(), this->height() - height), pal.color(QPalette::Window));
    const int shift = scroll_ && Scrolls() ? -scroll_->value() : 0;
    p.translate(shift, 0);
    const int left = x_.front();
    const int right = x_.back();
    p.fillRect(QRect(left, 0, right - left + 1, 2 * row_), pal.color(QPalette::Button));
    p.fillRect(QRect(left, 2 * row_, right - left + 1, height - 2 * row_), pal.color(QPalette::Base));

    // Light lines between the rows and the columns; dark ones round the groups, under the captions
    // and above the total.
    const std::size_t n = columns_;
    std::vector<bool> groupEdge(n + 1, false);
    groupEdge[0] = groupEdge[n] = true;
    std::size_t first = 0;
    for (std::size_t columns : spans_) {
        first += columns;
        if (first <= n)
            groupEdge[first] = true;
    }
    // Lines as one-pixel rectangles: the painter fills those directly, where a long line is drawn
    // span by span (and shared out over threads).
    const int rows = Rows();
    const auto across = [&](int y, const QColor& c) { p.fillRect(QRect(left, y, right - left + 1, 1), c); };
    const auto down = [&](int x, int top, const QColor& c) { p.fillRect(QRect(x, top, 1, height - top), c); };
    const QColor light = pal.color(QPalette::Midlight);
    const QColor dark = pal.color(QPalette::Dark);
    across(row_, light);
    for (int r = 3; r + 1 < rows; ++r)
        across(r * row_, light);
    for (std::size_t c = 1; c < n; ++c)
        if (!groupEdge[c])
            down(x_[c], row_, light);
    for (int y : {0, 2 * row_, (rows - 1) * row_, height - 1})
        across(y, dark);
    for (std::size_t c = 0; c <= n; ++c)
        if (groupEdge[c])
            down(x_[c], 0, dark);

    p.setPen(pal.color(QPalette::Text));
    for (const QGlyphRun& run : runs_)
        p.drawGlyphRun(QPointF(0, 0), run);
}

void FiguresGrid::resizeEvent(QResizeEvent*)
{
    Arrange();
    // The height follows the width: with the scroll bar or without. A height laid out for the
    // other case (the width it was measured at is gone) is asked for again.
    if (height() != sizeHint().height())
        updateGeometry();
}

void FiguresGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        laid_[0].clear();
        laid_[1].clear();
        fonts_.clear();
        figures_[0] = figures_[1] = nullptr;
        Measure();
    }
    QWidget::changeEvent(event);
}

void FiguresGrid::wheelEvent(QWheelEvent* event)
{
    if (scroll_ && Scrolls())
        QApplication::sendEvent(scroll_, event);
    else
        event->ignore();
}

QSize FiguresGrid::sizeHint() const
{
    const int extent = Scrolls() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    return {NaturalWidth(), TableHeight() + extent};
}

QSize FiguresGrid::minimumSizeHint() const
{
    const int extent = Scrolls() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    return {std::min(NaturalWidth(), 8 * row_), TableHeight() + extent};
}

} // namespace wd
