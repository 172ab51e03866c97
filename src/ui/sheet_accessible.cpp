/*
 * Presents the painted month to screen readers as a table, with a row for each weekday and a
 * column for each week. Once the factory is installed, Qt makes a table for a sheet view on
 * request, and the table makes its cells when they are first asked for. A cell stores only its row
 * and column; its date, words and rectangle are worked out on each query from the month the view's
 * host reports. Without a month the table reports itself empty. After a change of month,
 * SheetMonthChanged tells the readers to ask again.
 */
#include "sheet_accessible.h"

#include "rules/calendar.h"
#include "sheet/sheet.h"
#include "sheet/sheet_units.h"
#include "sheet_view.h"
#include "window_rules/day_details.h"

#include <QAccessible>
#include <QAccessibleTableInterface>

#include <array>
#include <chrono>

namespace wd {

namespace {

constexpr int kRows = units::Rows;       // the weekdays, Sunday first
constexpr int kColumns = units::Columns; // the weeks
constexpr int kCells = kRows * kColumns;

// Declared ahead because a cell points to its table. The DayCell methods that use the table are
// defined below SheetTable, where its members are known.
class SheetTable;

// One day of the sheet. Asks the table for everything, so it stays right when the month changes.
class DayCell final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    DayCell(SheetTable* table, int row, int column) : table_(table), row_(row), column_(column) { }

    bool isValid() const override;
    // A cell has no QObject behind it, so an event about a cell must be built from its interface,
    // as SheetMonthChanged does.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: with two base classes, the table cell part lies at another address
        // than the object itself, and a void pointer cannot correct that later.
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    SheetTable* table_;
    int row_, column_;
};

class SheetTable final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit SheetTable(SheetView* view) : QAccessibleWidget(view, QAccessible::Table) { }
    ~SheetTable() override
    {
        // The cells keep a plain pointer to this table, so they must go with it. An id of zero
        // marks a cell that was never made.
        for (QAccessible::Id id : cells_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    // The cast holds because SheetFactory makes a table only for a SheetView.
    SheetView* view() const { return static_cast<SheetView*>(widget()); }
    std::optional<SheetViewHost::Month> month() const { return view()->host().ReaderMonth(); }

    // The cell's date and client rectangle in the month shown.
    std::optional<DayCellHit> Cell(int row, int column) const
    {
        const auto m = month();
        if (!m)
            return std::nullopt;
        // DayCellOf takes the column before the row, the reverse of this method's own order.
        return DayCellOf(column, row, view()->width(), view()->height(), m->year, m->month);
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const auto m = month();
        if (!m)
            return {};
        // Months count from 1 and the names from 0, so month 3 takes MonthNames[2], followed by a
        // space and the year.
        static const SheetTexts dutch = SheetTexts::Dutch();
        return QString::fromStdString(dutch.MonthNames[m->month - 1]) + QLatin1Char(' ') + QString::number(m->year);
    }

    int childCount() const override { return month() ? kCells : 0; }
    QAccessibleInterface* child(int index) const override
    {
        // Children are numbered along the rows: index kColumns is the first cell of the second
        // row. That is not date order, since the next day lies one row down.
        return index >= 0 && index < childCount() ? cellAt(index / kColumns, index % kColumns) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only looks among cells already made and makes none; an interface that is not one of them
        // gives -1.
        for (int i = 0; i < kCells; ++i)
            if (cells_[std::size_t(i)] && QAccessible::accessibleInterface(cells_[std::size_t(i)]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const auto m = month();
        if (!m)
            return nullptr;
        // Qt passes screen coordinates, while the hit test works in those of the view.
        const QPoint p = view()->mapFromGlobal(QPoint(x, y));
        const auto hit = DayCellAt(p.x(), p.y(), view()->width(), view()->height(), m->year, m->month);
        return hit ? CellOfDate(hit->date) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // The keyboard focus itself stays on the view; the cell of the host's reader day stands in
        // for it, and only while the view has the focus.
        return view()->hasFocus() && month() ? CellOfDate(view()->host().ReaderDay()) : nullptr;
    }

    // The cell that shows `date`, if the grid holds it.
    QAccessibleInterface* CellOfDate(Date date) const
    {
        const auto m = month();
        if (!m)
            return nullptr;
        // Days counted from the grid's first date run down a column, then on to the next. Offset 9
        // gives row 9 % 7 = 2 and column 9 / 7 = 1. Dates before the grid or past its last cell
        // give null.
        const long long offset = (date - GridFirstDate(m->year, m->month)).count();
        if (offset < 0 || offset >= kCells)
            return nullptr;
        return cellAt(int(offset % 7), int(offset / 7));
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // The bounds must be checked before the array is indexed. The month is not checked here: a
        // cell fetched without one reports itself invisible.
        if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
            return nullptr;
        // A reference, so that the id of a new cell is stored in its slot. Later calls then return
        // the same object, on which the pointer comparisons in indexOfChild and DayCell::state
        // rely.
        QAccessible::Id& id = cells_[std::size_t(row * kColumns + column)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new DayCell(const_cast<SheetTable*>(this), row, column));
        return QAccessible::accessibleInterface(id);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override
    {
        // The week number is taken from the date in the top row, the Sunday of that column.
        const auto cell = Cell(0, column);
        return cell ? QStringLiteral("week %1").arg(WeekNumber(cell->date)) : QString();
    }
    int columnCount() const override { return month() ? kColumns : 0; }
    QString rowDescription(int row) const override
    {
        static const SheetTexts dutch = SheetTexts::Dutch();
        return row >= 0 && row < kRows ? QString::fromStdString(dutch.WeekdayNames[std::size_t(row)]) : QString();
    }
    int rowCount() const override { return month() ? kRows : 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing to rebuild: cells belong to places in the grid, not to dates, and stay usable after
    // a reset.
    void modelChange(QAccessibleTableModelChangeEvent*) override { }

private:
    // Ids by row * kColumns + column, zero until the cell is made. Mutable because cellAt is const
    // and fills them in.
    mutable std::array<QAccessible::Id, kCells> cells_{};
};

bool DayCell::isValid() const
{
    return table_->isValid();
}

QAccessibleInterface* DayCell::parent() const
{
    return table_;
}

QAccessibleInterface* DayCell::table() const
{
    return table_;
}

QString DayCell::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return {};
    const auto cell = table_->Cell(row_, column_);
    return cell ? table_->view()->host().ReaderWords(cell->date) : QString();
}

QRect DayCell::rect() const
{
    const auto cell = table_->Cell(row_, column_);
    if (!cell)
        return {};
    const Rect& a = cell->area;
    // The area is in the view's coordinates and its Right and Bottom are exclusive: Left 10 and
    // Right 40 give a width of 30.
    return QRect(table_->view()->mapToGlobal(QPoint(a.Left, a.Top)), QSize(a.Right - a.Left, a.Bottom - a.Top));
}

QAccessible::State DayCell::state() const
{
    QAccessible::State s;
    s.readOnly = true;
    s.focusable = true;
    const auto cell = table_->Cell(row_, column_);
    // Without a month the cell has no date or place, so it is hidden rather than made invalid;
    // validity follows the table alone.
    if (!cell) {
        s.invisible = true;
        return s;
    }
    s.focused = table_->focusChild() == this;
    return s;
}

QAccessibleInterface* SheetFactory(const QString&, QObject* object)
{
    if (auto* view = dynamic_cast<SheetView*>(object))
        return new SheetTable(view);
    // Null tells Qt that this factory does not handle the object, so it goes on to others.
    return nullptr;
}

} // namespace

void InstallSheetAccessibility()
{
    // The static's initialiser runs once, so further calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(SheetFactory);
        return true;
    }();
    (void)installed;
}

void SheetMonthChanged(SheetView* view)
{
    // With no assistive client active, the events would have no listener.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent name(view, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    // The cell objects stay the same but now stand for other dates, so readers must drop what they
    // remember. This goes out before the focus event, so that the focused cell is read as part of
    // the new month.
    QAccessibleTableModelChangeEvent reset(view, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
    // The day Enter would open, read as the keyboard's place in the new month.
    if (view->hasFocus())
        if (auto* table = QAccessible::queryAccessibleInterface(view))
            if (QAccessibleInterface* cell = table->focusChild()) {
                QAccessibleEvent focus(cell, QAccessible::Focus);
                QAccessible::updateAccessibility(&focus);
            }
}

} // namespace wd
