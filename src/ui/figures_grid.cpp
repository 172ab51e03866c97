#include "figures_grid.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace wd {

namespace {

// Captions and the month column read from the left, the figures line up on the right.
Qt::Alignment AlignmentOf(std::size_t column)
{
    return (column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

} // namespace

FiguresGrid::FiguresGrid(QWidget* parent, GlyphTexts* texts)
    : QWidget(parent),
      ownTexts_(texts ? nullptr : std::make_unique<GlyphTexts>()),
      texts_(texts ? texts : ownTexts_.get())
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
    // Laid out together: the captions and the months, the figures, and the total in bold. The
    // texts of many years make a long list: now and then it starts again (the grid holds the only
    // texts kept from one paint to the next, and measures them anew below).
    if (texts_->Count() > 4096)
        texts_->Forget();
    QStringList plain, bold;
    for (const QString& t : groups_)
        plain << t;
    for (std::size_t i = 0; i < cells_.size(); ++i)
        (rows_ && i / columns_ == rows_ ? bold : plain) << cells_[i];
    texts_->Expect(FontOf(false), plain);
    texts_->Expect(FontOf(true), bold);
    Measure();
}

// Each column as wide as its widest text, the bold total included; a group caption wider than its
// columns widens the last of them, as on the terminal.
void FiguresGrid::Measure()
{
    const QFont plainFont = FontOf(false), boldFont = FontOf(true);
    const QFontMetrics fm(plainFont);
    const QFontMetricsF plain(plainFont), bold(boldFont);
    hpad_ = std::max(3, fm.height() / 4);
    vpad_ = std::max(2, fm.height() / 6);
    row_ = 1 + vpad_ + int(std::ceil(std::max(plain.ascent() + plain.descent(), bold.ascent() + bold.descent())))
        + vpad_;

    const std::size_t n = columns_;
    const std::size_t rows = rows_;
    laidCells_.resize(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i)
        laidCells_[i] = &texts_->Text(rows && i / n == rows ? boldFont : plainFont, cells_[i]);
    laidGroups_.resize(groups_.size());
    for (std::size_t g = 0; g < groups_.size(); ++g)
        laidGroups_[g] = &texts_->Text(plainFont, groups_[g]);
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

template <typename F> void FiguresGrid::ForEachText(int shift, F&& f) const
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
                f(int(r) + 1, text, *laidCells_[r * n + c], at(int(r) + 1, c, c + 1), AlignmentOf(c), r == rows_);
}

std::vector<FiguresGrid::Placed> FiguresGrid::Texts() const
{
    std::vector<Placed> out;
    ForEachText(scroll_ && Scrolls() ? -scroll_->value() : 0,
                [&](int row, const QString& text, const GlyphTexts::Laid&, const QRect& rect, Qt::Alignment alignment,
                    bool bold) {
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
    runs_.Clear();
    ForEachText(0,
                [&](int, const QString&, const GlyphTexts::Laid& laid, const QRect& rect, Qt::Alignment alignment,
                    bool) { runs_.Add(laid, GlyphTexts::Origin(laid, rect, int(alignment))); });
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
    runs_.Draw(p);
}

void FiguresGrid::resizeEvent(QResizeEvent*)
{
    placed_ = true;
    Arrange();
    // The height follows the width: with the scroll bar or without. A height laid out for the
    // other case (the width it was measured at is gone) is asked for again.
    if (height() != sizeHint().height())
        updateGeometry();
}

void FiguresGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        texts_->Forget();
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
