#pragma once
// "Jaaroverzicht": a year's shifts and hours for a team, or for the worker with the diary
// applied ("mijn diensten"), as a bar chart per month (O, M and N stacked) with the totals table
// below, stepped year by year and printed on one page.
#include "figures_grid.h"
#include "rules/roster.h"
#include "rules/zone.h"
#include "stats/figures.h"
#include "stats/table.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QComboBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QToolButton;

namespace wd {

class Dialogs;
namespace diary {
class DiaryStore;
}

// The chart: one stacked bar of hours per month, an hour scale with its unit and a legend, drawn
// in whole device pixels so it stays sharp at any size and on paper. Where the months' names do
// not fit side by side, their first letters stand there.
void DrawYearChart(QPainter& painter, const QRect& area, const PeriodFigures& figures);
// The table of texts as a ruled grid filling the width of area, from its top; returns the
// height used.
int DrawFiguresTable(QPainter& painter, const QRect& area, const FiguresTable& table);

class YearChart final : public QWidget {
public:
    explicit YearChart(QWidget* parent = nullptr);
    void SetFigures(const PeriodFigures& figures);
    QSize sizeHint() const override { return {560, 260}; }
    QSize minimumSizeHint() const override { return {240, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PeriodFigures figures_;
};

class YearOverview final : public QWidget {
    Q_OBJECT
public:
    // The run's printer (the print dialog's), so a printer chosen once is chosen for both; asked
    // for only when the overview prints.
    using PrinterSource = std::function<QPrinter&()>;
    YearOverview(Dialogs& dialogs, PrinterSource printer, QWidget* parent = nullptr);
    ~YearOverview() override;

    // Shows the year for the team; the window comes to the front.
    void ShowFor(Colour team, int year);
    // Shows the worker's own year when the diary has a team chosen, else the team's.
    void ShowMine(Colour team, int year);
    // "Beeld" -> "Jaaroverzicht": the team the filter shows; with all colours the worker's own
    // year when the diary names a team, else the team chosen here last (at first the menu's first).
    void ShowFromMenu(std::optional<Colour> filterTeam, int year);
    // Made ready out of sight for the team (none: the one chosen here last) and year, so that
    // showing them first only draws.
    void Prepare(std::optional<Colour> team, int year);

    // The worker's diary (null: none). With a team chosen in it the choice offers "mijn
    // diensten" beside the five teams.
    void SetDiary(diary::DiaryStore* store);
    // The diary was changed elsewhere: the choice and, for the worker's own figures, the figures.
    void DiaryChanged();
    // Whether the worker's own figures are shown; false when the diary has no team.
    bool Mine() const { return mine_; }
    void SetMine(bool mine);

    Colour Team() const { return team_; }
    int Year() const { return year_; }
    const PeriodFigures& Figures() const { return figures_; }
    const FiguresTable& Table() const { return table_; }
    void SetTeam(Colour team);
    void SetYear(int year);
    void StepYear(int delta);

    // The printer-setup dialog, then one page.
    void PrintClick();
    // The overview on one page of the printer; false with a Dutch reason when it cannot print.
    bool PrintPage(QPrinter& printer, QString* why) const;

    QComboBox* teamBox() const { return teamBox_; }
    QToolButton* yearBackButton() const { return yearBack_; }
    QLabel* yearLabel() const { return yearLabel_; }
    QToolButton* yearForwardButton() const { return yearForward_; }
    QPushButton* printButton() const { return print_; }
    YearChart* chart() const { return chart_; }
    // The totals: the cells of Table(), every row in sight.
    FiguresGrid* totals() const { return totals_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Show(Colour team, bool mine, int year);
    void Compute(Colour team, bool mine, int year);
    QSize FittingSize() const;
    void PlaceBesideParent();
    void Recompute();
    void UpdateChoice();
    QString Title() const;
    const ZoneFacts* ZoneOf(int year);

    Dialogs& dialogs_;
    PrinterSource printer_;
    QComboBox* teamBox_ = nullptr;
    QToolButton* yearBack_ = nullptr;
    QLabel* yearLabel_ = nullptr;
    QToolButton* yearForward_ = nullptr;
    QPushButton* print_ = nullptr;
    YearChart* chart_ = nullptr;
    FiguresGrid* totals_ = nullptr;
    diary::DiaryStore* diary_ = nullptr;
    std::uint64_t diaryStamp_ = 0; // the diary's change stamp the figures were made with
    bool mine_ = false;
    bool computed_ = false; // figures_ and the table hold team_'s year_
    Colour team_ = clRed;
    int year_ = 2000;
    PeriodFigures figures_;
    FiguresTable table_;
    bool sized_ = false;                            // the first showing fits the window to the table
    std::map<int, std::optional<ZoneFacts>> zones_; // per year, read once
};

} // namespace wd
