#include "figures_grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace wd {

namespace {

// Captions and the month column read from the left, the figures line up on the right.
Qt::Alignment AlignmentOf(int column)
{
    return (column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment);
    return item;
}

} // namespace

FiguresGrid::FiguresGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the table for the next control; the arrows move within it.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void FiguresGrid::SetTable(const FiguresTable& table)
{
    const int columns = int(table.columns.size());
    const int rows = int(table.rows.size());
    std::vector<int> spans;
    for (const ColumnGroup& g : table.groups)
        spans.push_back(int(g.columns));
    // A year step keeps the table's shape: its items stay and only their texts change.
    if (columns != columnCount() || kCaptionRows + rows != rowCount() || spans != spans_) {
        clearSpans();
        clearContents();
        setColumnCount(columns);
        setRowCount(kCaptionRows + rows);
        spans_ = spans;
        int first = 0;
        for (const int span : spans_) {
            if (span <= 0 || first + span > columns)
                break;
            if (span > 1)
                setSpan(0, first, 1, span);
            first += span;
        }
    }
    int first = 0;
    for (const ColumnGroup& g : table.groups) {
        const int span = int(g.columns);
        if (span <= 0 || first + span > columns)
            break;
        Put(0, first, QString::fromStdString(g.caption), Qt::AlignCenter);
        first += span;
    }
    // Each figure read aloud with what it counts: "jan 2024, Uren N: 56".
    std::vector<QString> heading(static_cast<std::size_t>(columns));
    first = 0;
    for (const ColumnGroup& g : table.groups)
        for (std::size_t c = 0; c < g.columns && first < columns; ++c, ++first)
            heading[std::size_t(first)] = QString::fromStdString(g.caption + " " + table.columns[std::size_t(first)]);
    for (int c = 0; c < columns; ++c) {
        if (heading[std::size_t(c)].isEmpty())
            heading[std::size_t(c)] = QString::fromStdString(table.columns[std::size_t(c)]);
        Put(1, c, QString::fromStdString(table.columns[std::size_t(c)]), AlignmentOf(c));
    }
    for (int r = 0; r < rows; ++r) {
        const auto& row = table.rows[std::size_t(r)];
        const QString month = row.empty() ? QString() : QString::fromStdString(row[0]);
        for (int c = 0; c < columns; ++c) {
            const QString text = std::size_t(c) < row.size() ? QString::fromStdString(row[std::size_t(c)]) : QString();
            Put(kCaptionRows + r, c, text, AlignmentOf(c),
                c > 0 ? QStringLiteral("%1, %2: %3").arg(month, heading[std::size_t(c)], text) : QString());
        }
    }
    Measure();
}

void FiguresGrid::DrawOnce()
{
    QPixmap scratch(viewport()->size());
    QPainter p(&scratch);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            const QModelIndex index = model()->index(r, c);
            option.rect = visualRect(index);
            itemDelegateForIndex(index)->paint(&p, option, index);
        }
}

// A cell's text in place: a new item the first time, after that only what changed.
void FiguresGrid::Put(int row, int column, const QString& text, Qt::Alignment alignment, const QString& spoken)
{
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = Cell(text, alignment);
        // The captions on the face of a header, as on paper above the rule; the total in bold.
        if (row < kCaptionRows)
            it->setBackground(palette().button());
        if (row + 1 == rowCount() && row >= kCaptionRows) {
            QFont bold = font();
            bold.setBold(true);
            it->setFont(bold);
        }
        if (!spoken.isEmpty())
            it->setData(Qt::AccessibleTextRole, spoken);
        setItem(row, column, it);
        return;
    }
    if (it->text() != text)
        it->setText(text);
    if (!spoken.isEmpty() && it->data(Qt::AccessibleTextRole).toString() != spoken)
        it->setData(Qt::AccessibleTextRole, spoken);
}

// Each column as wide as its widest text, the bold total included; a group caption wider than its
// columns widens the last of them, as on the terminal.
void FiguresGrid::Measure()
{
    const int columns = columnCount();
    const QFontMetrics fm(font());
    // The view keeps a margin of its own either side of a cell's text, inside the grid line.
    const int pad
        = std::max(3, fm.height() / 4) + style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int rowHeight = 1 + std::max(2, fm.height() / 6) * 2
        + QFontMetrics([&] {
              QFont b = font();
              b.setBold(true);
              return b;
          }())
              .height();
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, rowHeight);
    natural_.assign(std::size_t(columns), 0);
    for (int r = 1; r < rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            if (const QTableWidgetItem* it = item(r, c)) {
                const QFontMetrics m(it->font());
                natural_[std::size_t(c)]
                    = std::max(natural_[std::size_t(c)], 1 + pad + m.horizontalAdvance(it->text()) + pad);
            }
    for (int c = 0; c < columns;) {
        const int span = std::max(1, columnSpan(0, c));
        if (const QTableWidgetItem* it = item(0, c)) {
            int have = 0;
            for (int k = c; k < c + span && k < columns; ++k)
                have += natural_[std::size_t(k)];
            const int need = 1 + pad + fm.horizontalAdvance(it->text()) + pad;
            if (need > have)
                natural_[std::size_t(std::min(columns, c + span) - 1)] += need - have;
        }
        c += span;
    }
    Arrange();
    updateGeometry();
}

int FiguresGrid::NaturalWidth() const
{
    int sum = 0;
    for (int w : natural_)
        sum += w;
    return sum + 2 * frameWidth();
}

// The columns for the width: their natural widths, the rest shared out among them as on paper;
// narrower, the natural widths and a scroll bar.
void FiguresGrid::Arrange()
{
    const int natural = NaturalWidth() - 2 * frameWidth();
    const int room = viewport()->width();
    const double scale = natural > 0 && room > natural ? double(room) / double(natural) : 1.0;
    int upTo = 0, x = 0;
    for (std::size_t c = 0; c < natural_.size(); ++c) {
        upTo += natural_[c];
        const int end = int(std::lround(double(upTo) * scale));
        setColumnWidth(int(c), end - x);
        x = end;
    }
}

int FiguresGrid::TableHeight() const
{
    int h = 2 * frameWidth();
    for (int r = 0; r < rowCount(); ++r)
        h += rowHeight(r);
    return h;
}

void FiguresGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    Arrange();
    // The height follows the width: with the scroll bar or without.
    if (height() != sizeHint().height())
        updateGeometry();
}

void FiguresGrid::keyPressEvent(QKeyEvent* event)
{
    if (IsYearKey(event->key()) && event->modifiers() == Qt::NoModifier)
        event->ignore();
    else
        QTableWidget::keyPressEvent(event);
}

void FiguresGrid::changeEvent(QEvent* event)
{
    QTableWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        if (rowCount() > kCaptionRows) {
            QFont bold = font();
            bold.setBold(true);
            for (int c = 0; c < columnCount(); ++c)
                if (QTableWidgetItem* it = item(rowCount() - 1, c))
                    it->setFont(bold);
        }
        Measure();
    }
}

QSize FiguresGrid::sizeHint() const
{
    const bool narrow = width() < NaturalWidth() && isVisible();
    const int extent = narrow ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    return {NaturalWidth(), TableHeight() + extent};
}

QSize FiguresGrid::minimumSizeHint() const
{
    const bool narrow = width() < NaturalWidth() && isVisible();
    const int extent = narrow ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    return {std::min(NaturalWidth(), 8 * (rowCount() ? rowHeight(0) : 20)), TableHeight() + extent};
}

} // namespace wd
