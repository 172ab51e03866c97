#pragma once
// The year overview's totals as a table view laid out like the printed table: a row of group
// captions, a row of column captions, a row per month and the total in bold. The view is always
// as tall as all its rows, so the total stays in sight; narrower than its texts, it scrolls
// sideways. Tab reaches it and the arrow keys move from cell to cell; a screen reader reads each
// figure with its month and column.
#include "stats/table.h"

#include <QTableWidget>

namespace wd {

// PageUp, PageDown, Home and End: the keys that step the year of the window round the table.
inline bool IsYearKey(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

class FiguresGrid final : public QTableWidget {
public:
    explicit FiguresGrid(QWidget* parent = nullptr);

    void SetTable(const FiguresTable& table);
    // Every cell drawn once out of sight: the fonts and glyphs of the first paint are then loaded.
    void DrawOnce();

    // The first two rows hold the captions; row 2 + r is the table's row r.
    static constexpr int kCaptionRows = 2;

    // The width at which every text fits: below it the view scrolls.
    int NaturalWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The year keys are the window's; the arrows move from cell to cell.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Put(int row, int column, const QString& text, Qt::Alignment alignment, const QString& spoken = {});
    void Measure();
    void Arrange();
    int TableHeight() const;

    std::vector<int> spans_;   // each group's number of columns
    std::vector<int> natural_; // each column's width when every text just fits
};

} // namespace wd
