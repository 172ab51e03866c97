#pragma once
// The year overview's totals as a ruled grid, laid out like the printed table: a row of group
// captions, a row of column captions, a row per month and the total in bold. The grid is always
// as tall as all its rows, so the total stays in sight; narrower than its texts, it scrolls
// sideways.
//
// Its texts are laid out once (most cells are small numbers that recur, in a year and from year to
// year), and the glyphs of the whole grid are drawn in one run per font: a window of a few
// hundred cells opens about as fast as a month of the sheet is drawn.
#include "glyph_texts.h"
#include "stats/table.h"

#include <QWidget>
#include <memory>
#include <vector>

class QScrollBar;

namespace wd {

class FiguresGrid final : public QWidget {
public:
    // texts: laid-out texts shared with other parts of the window; null: the grid's own.
    explicit FiguresGrid(QWidget* parent = nullptr, GlyphTexts* texts = nullptr);
    ~FiguresGrid() override;

    void SetTable(const FiguresTable& table);

    // A text as the grid draws it: where (in the grid's coordinates at its scroll), aligned how,
    // in the bold font or not. Row 0 holds the group captions, row 1 the column captions, row
    // 2 + r the table's row r; empty texts are left out.
    struct Placed {
        int row = 0;
        QString text;
        QRect rect;
        Qt::Alignment alignment;
        bool bold = false;
    };
    std::vector<Placed> Texts() const;

    // The width at which every text fits: below it the grid scrolls.
    int NaturalWidth() const { return natural_.empty() ? 0 : natural_.back() + 1; }
    // The sideways scroll bar; null until the grid has first been too narrow.
    QScrollBar* ScrollBar() const { return scroll_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QFont FontOf(bool bold) const;
    void Measure();
    void Arrange();
    void GatherGlyphs();
    // Calls f(row, text, laid, rect, alignment, bold) for every text, as Texts() lists them.
    template <typename F> void ForEachText(int shift, F&& f) const;
    int Rows() const { return 2 + int(rows_); }
    int TableHeight() const { return Rows() * row_ + 1; }
    // Before its first layout the grid has no width of its own yet: it asks for room for its texts.
    bool Scrolls() const { return placed_ && width() < NaturalWidth(); }
    void UpdateScrollBar();

    std::size_t columns_ = 0;
    std::size_t rows_ = 0;           // of figures, the total included
    std::vector<std::size_t> spans_; // each group's number of columns
    std::vector<QString> cells_;     // the table's texts: the column captions, then row by row
    std::vector<QString> groups_;    // the group captions
    std::vector<const GlyphTexts::Laid*> laidCells_, laidGroups_;
    std::unique_ptr<GlyphTexts> ownTexts_;
    GlyphTexts* texts_;        // kept from year to year
    int hpad_ = 0;             // a text's margin left and right
    int vpad_ = 0;             // and above and below
    int row_ = 0;              // a row's height, its upper grid line included
    std::vector<int> natural_; // the columns' left edges when every text just fits, then the end
    std::vector<int> x_;       // the same as arranged for the width
    int runsFor_ = -1;         // the width runs_ were gathered for; -1: to be gathered
    GlyphTexts::Runs runs_;    // the whole grid's glyphs as arranged
    QScrollBar* scroll_ = nullptr;
    bool placed_ = false; // given a size by its layout
};

} // namespace wd
