#include "year_overview.h"

#include "afdr.h"
#include "dialogs.h"
#include "diary/diary_store.h"
#include "place_beside.h"
#include "qt_text/qt_text.h"
#include "rules/hours_text.h"
#include "sheet_qt/qt_canvas.h"
#include "zone/system_zone.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>

namespace wd {

namespace {

using namespace std::chrono;

// O, M and N: light to dark, so the three stay apart on a black-and-white page too.
const PerShift<QColor> kShiftColours{QColor(0xF2, 0xB1, 0x34), QColor(0x3A, 0x86, 0xC8), QColor(0x1F, 0x2A, 0x5C)};
constexpr PerShift<const char*> kShiftNames{"O ochtend", "M middag", "N nacht"};

// The team box leaves the year keys to the window: they step the year whatever has focus.
class TeamBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (IsYearKey(event->key()))
            event->ignore();
        else
            QComboBox::keyPressEvent(event);
    }
};

// The choice's item for the worker's own figures, after the teams.
constexpr int kMineItem = int(Teams.size());

double Hours(seconds s)
{
    return double(s.count()) / 3600.0;
}

// A step of the hour scale: 1, 2 or 5 times a power of ten, giving at most about six lines.
double ScaleStep(double top)
{
    const double raw = std::max(top / 6.0, 1.0);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10.0 * power;
}

} // namespace

void DrawYearChart(QPainter& p, const QRect& area, const PeriodFigures& figures)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(area, Qt::white);
    const QFontMetrics fm(p.font());
    const int line = fm.height();
    const int pad = std::max(2, line / 3);

    // Twelve slots, one per month of the year shown (a shorter period leaves slots empty).
    std::array<const Figures*, 12> months{};
    for (const MonthFigures& m : figures.months)
        months[unsigned(m.month.month()) - 1] = &m.figures;
    double top = 0;
    for (const Figures* f : months)
        if (f)
            top = std::max(top, Hours(f->Time()));
    const double step = ScaleStep(top);
    top = std::max(step, std::ceil(top / step) * step);

    const QString topLabel = QString::number(top, 'f', 0);
    const int left = area.left() + pad + fm.horizontalAdvance(topLabel) + pad;
    const int right = area.right() - pad;
    const int legendTop = area.bottom() - pad - line + 1;
    const int plotBottom = legendTop - pad - line - pad; // month names between plot and legend
    const int unitTop = area.top() + pad;                // "uren" above the scale
    const int plotTop = unitTop + line + line / 2;
    if (right - left < 24 || plotBottom - plotTop < 12) {
        p.restore();
        return;
    }
    const auto yOf = [&](double h) { return plotBottom - int(std::lround(h / top * (plotBottom - plotTop))); };

    // Level lines. On a screen they are filled as one-pixel rectangles, which the painter fills
    // directly where it would draw a line pixel by pixel; on paper they stay lines.
    const bool raster = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster;
    const auto level = [&](int y, const QColor& colour) {
        if (raster) {
            p.fillRect(QRect(left, y, right - left + 1, 1), colour);
        } else {
            p.setPen(colour);
            p.drawLine(left, y, right, y);
        }
    };
    // Scale lines with their hours.
    for (double h = 0; h <= top + step / 2; h += step)
        level(yOf(h), QColor(0xD0, 0xD0, 0xD0));

    // The bars: O at the bottom, then M, then N; each block ends where the next begins, so the
    // pixels add up to the bar's total exactly.
    const double slot = double(right - left) / 12.0;
    for (int m = 0; m < 12; ++m) {
        const int x0 = left + int(std::lround(slot * m + slot * 0.18));
        const int x1 = left + int(std::lround(slot * (m + 1) - slot * 0.18));
        if (const Figures* f = months[std::size_t(m)]) {
            double sum = 0;
            for (Shift s : Shifts) {
                const int yBottom = yOf(sum);
                sum += Hours(f->time[s]);
                const int yTop = yOf(sum);
                if (yBottom > yTop)
                    p.fillRect(QRect(QPoint(x0, yTop), QPoint(x1 - 1, yBottom - 1)), kShiftColours[s]);
            }
        }
    }
    level(plotBottom, Qt::black);

    // The texts over the lines and bars.
    p.setPen(Qt::black);
    p.drawText(QRect(area.left() + pad, unitTop, right - area.left() - pad, line), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("uren"));
    for (double h = 0; h <= top + step / 2; h += step)
        p.drawText(QRect(area.left(), yOf(h) - line / 2, left - pad - area.left(), line),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(h, 'f', 0));
    // The months' names where all twelve fit with a gap between them, else their first letters.
    std::array<QString, 12> names;
    int widest = 0;
    for (unsigned m = 1; m <= 12; ++m) {
        names[m - 1] = QString::fromUtf8(ShortMonthName(month(m)));
        widest = std::max(widest, fm.horizontalAdvance(names[m - 1]));
    }
    if (widest + pad > int(slot))
        for (QString& n : names)
            n.truncate(1);
    for (int m = 0; m < 12; ++m)
        p.drawText(QRect(left + int(std::lround(slot * m)), plotBottom + pad, int(std::lround(slot)), line),
                   Qt::AlignHCenter | Qt::AlignTop, names[std::size_t(m)]);

    // The legend, centred under the months.
    const int box = std::max(4, fm.ascent() * 2 / 3);
    int width = 0;
    PerShift<int> nameWidth{};
    for (Shift s : Shifts) {
        nameWidth[s] = fm.horizontalAdvance(QString::fromUtf8(kShiftNames[s]));
        width += box + pad + nameWidth[s] + 3 * pad;
    }
    int x = left + std::max(0, (right - left - width) / 2);
    for (Shift s : Shifts) {
        p.fillRect(QRect(x, legendTop + (line - box) / 2, box, box), kShiftColours[s]);
        x += box + pad;
        p.drawText(QRect(x, legendTop, nameWidth[s] + pad, line), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(kShiftNames[s]));
        x += nameWidth[s] + 3 * pad;
    }
    p.restore();
}

int DrawFiguresTable(QPainter& p, const QRect& area, const FiguresTable& t)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm(p.font());
    const int line = fm.height() + fm.height() / 4;
    const int pad = std::max(2, fm.height() / 5);
    const std::size_t n = t.columns.size();
    std::vector<int> width(n);
    for (std::size_t c = 0; c < n; ++c) {
        width[c] = fm.horizontalAdvance(QString::fromStdString(t.columns[c]));
        for (const auto& row : t.rows)
            width[c] = std::max(width[c], fm.horizontalAdvance(QString::fromStdString(row[c])));
        width[c] += 2 * pad;
    }
    // Spread what is left over the columns, or shrink evenly when the page is too narrow.
    int sum = 0;
    for (int w : width)
        sum += w;
    const double scale = double(area.width()) / double(sum);
    std::vector<int> x(n + 1, area.left());
    int upTo = 0;
    for (std::size_t c = 0; c < n; ++c) {
        upTo += width[c];
        x[c + 1] = area.left() + int(std::lround(double(upTo) * scale));
    }
    int y = area.top();
    const auto rule = [&](int at) { p.drawLine(area.left(), at, x[n] - 1, at); };
    p.setPen(Qt::black);

    // Group captions over their columns, then the column captions, the months, the total.
    std::size_t first = 0;
    for (const ColumnGroup& g : t.groups) {
        p.drawText(QRect(x[first] + pad, y, x[first + g.columns] - x[first] - 2 * pad, line), Qt::AlignCenter,
                   QString::fromStdString(g.caption));
        first += g.columns;
    }
    y += line;
    const auto row = [&](const std::vector<std::string>& cells, bool bold) {
        QFont f = p.font();
        f.setBold(bold);
        p.setFont(f);
        for (std::size_t c = 0; c < n; ++c)
            p.drawText(QRect(x[c] + pad, y, x[c + 1] - x[c] - 2 * pad, line),
                       (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, QString::fromStdString(cells[c]));
        y += line;
    };
    row(t.columns, false);
    rule(y);
    for (std::size_t r = 0; r + 1 < t.rows.size(); ++r)
        row(t.rows[r], false);
    rule(y);
    if (!t.rows.empty())
        row(t.rows.back(), true);
    // Lines between the groups, down the whole table.
    first = 0;
    for (const ColumnGroup& g : t.groups) {
        first += g.columns;
        if (first < n)
            p.drawLine(x[first], area.top(), x[first], y - 1);
    }
    p.restore();
    return y - area.top();
}

YearChart::YearChart(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Uren per maand"));
}

void YearChart::SetFigures(const PeriodFigures& figures)
{
    figures_ = figures;
    update();
}

void YearChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawYearChart(p, rect(), figures_);
}

namespace {

// A screen reader meets the overview as a window of its own: Qt names a plain widget a client
// area, also when it is a top-level window.
QAccessibleInterface* OverviewAccessible(const QString& key, QObject* object)
{
    if (key == QLatin1String("wd::YearOverview") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

YearOverview::YearOverview(Dialogs& dialogs, PrinterSource printer, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), printer_(std::move(printer))
{
    static const bool accessible = (QAccessible::installFactory(&OverviewAccessible), true);
    (void)accessible;
    setObjectName(QStringLiteral("Jaaroverzicht"));
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The teams in menu order, then "mijn diensten" while the diary names a team: an item's index
    // says what it is.
    teamBox_ = new TeamBox(this);
    for (const QString& name : TeamNameList())
        teamBox_->addItem(QStringLiteral("ploeg %1").arg(name));
    teamBox_->setAccessibleName(QStringLiteral("Ploeg"));
    yearBack_ = new QToolButton(this);
    yearBack_->setArrowType(Qt::LeftArrow);
    yearBack_->setToolTip(QStringLiteral("een jaar terug (pijl links)"));
    yearBack_->setAccessibleName(QStringLiteral("Een jaar terug"));
    yearLabel_ = new QLabel(this);
    yearLabel_->setAlignment(Qt::AlignCenter);
    yearLabel_->setMinimumWidth(5 * yearLabel_->fontMetrics().horizontalAdvance(QLatin1Char('9')));
    QFont big = yearLabel_->font();
    big.setBold(true);
    yearLabel_->setFont(big);
    yearForward_ = new QToolButton(this);
    yearForward_->setArrowType(Qt::RightArrow);
    yearForward_->setToolTip(QStringLiteral("een jaar verder (pijl rechts)"));
    yearForward_->setAccessibleName(QStringLiteral("Een jaar verder"));
    print_ = new QPushButton(QStringLiteral("&Afdrukken..."), this);
    for (QWidget* w : std::initializer_list<QWidget*>{teamBox_, yearBack_, yearForward_, print_})
        w->setFocusPolicy(Qt::TabFocus); // arrow keys step the year, not a focused control

    chart_ = new YearChart(this);
    totals_ = new FiguresGrid(this);
    totals_->setAccessibleName(QStringLiteral("Totalen"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(teamBox_);
    bar->addStretch(1);
    bar->addWidget(yearBack_);
    bar->addWidget(yearLabel_);
    bar->addWidget(yearForward_);
    bar->addStretch(1);
    bar->addWidget(print_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(chart_, 1);
    layout->addWidget(totals_);
    setTabOrder(teamBox_, yearBack_);
    setTabOrder(yearBack_, yearForward_);
    setTabOrder(yearForward_, print_);
    setTabOrder(print_, totals_);

    connect(teamBox_, &QComboBox::activated, this, [this](int i) {
        if (i == kMineItem)
            SetMine(true);
        else if (i >= 0 && i < kMineItem)
            SetTeam(Teams[std::size_t(i)].colour);
    });
    connect(yearBack_, &QToolButton::clicked, this, [this] { StepYear(-1); });
    connect(yearForward_, &QToolButton::clicked, this, [this] { StepYear(1); });
    connect(print_, &QPushButton::clicked, this, &YearOverview::PrintClick);
    // No figures yet: whoever opens the window names the team and year, and counting a year
    // only to replace it was a third of the time to the first paint.
}

YearOverview::~YearOverview() = default;

void YearOverview::ShowFor(Colour team, int year)
{
    Show(team, false, year);
}

void YearOverview::ShowMine(Colour team, int year)
{
    Show(team, true, year);
}

void YearOverview::Show(Colour team, bool mine, int year)
{
    Compute(team, mine, year);
    if (!sized_) {
        sized_ = true;
        resize(FittingSize());
        PlaceBesideParent();
    }
    const bool opening = !isVisible();
    show();
    raise();
    activateWindow();
    // Focus on the window itself, so the first Tab goes to the team box, the first control.
    if (opening)
        setFocus(Qt::OtherFocusReason);
}

void YearOverview::Compute(Colour team, bool mine, int year)
{
    const bool unchanged = computed_ && (!diary_ || diary_->ChangeStamp() == diaryStamp_);
    const Colour wasTeam = team_;
    const bool wasMine = mine_;
    const int wasYear = year_;
    team_ = team;
    mine_ = mine;
    year_ = std::clamp(year, 1, 9999);
    UpdateChoice();
    // Counted already (made ready out of sight, or shown before) and nothing changed since.
    if (!unchanged || team_ != wasTeam || mine_ != wasMine || year_ != wasYear)
        Recompute();
}

QSize YearOverview::FittingSize() const
{
    // As wide as the table where the screen allows, the chart as tall as it likes to be.
    const QMargins m = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    QSize size(std::max(720, m.left() + totals_->sizeHint().width() + m.right()),
               std::max(560,
                        m.top() + teamBox_->sizeHint().height() + spacing + chart_->sizeHint().height() + spacing
                            + totals_->sizeHint().height() + m.bottom()));
    // Within the screen, less room for the window's frame.
    if (const QScreen* s = screen())
        size = size.boundedTo(s->availableGeometry().size() - QSize(10, 40));
    return size;
}

void YearOverview::Prepare(std::optional<Colour> team, int year)
{
    if (isVisible() || computed_)
        return;
    Compute(team.value_or(team_), false, year);
    // The first showing still sizes the window to the table it shows; for this one that is no
    // change.
    resize(FittingSize());
    // Styled and laid out, and its texts' glyphs loaded: showing it only draws.
    ensurePolished();
    layout()->activate();
    totals_->DrawOnce();
}

void YearOverview::ShowFromMenu(std::optional<Colour> filterTeam, int year)
{
    if (filterTeam) {
        ShowFor(*filterTeam, year);
        return;
    }
    const std::optional<wd::Team> my = diary_ ? diary_->MyTeam() : std::nullopt;
    if (my)
        ShowMine(my->colour, year);
    else
        ShowFor(team_, year);
}

void YearOverview::PlaceBesideParent()
{
    if (const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        PlaceBeside(*this, *main);
}

void YearOverview::SetDiary(diary::DiaryStore* store)
{
    diary_ = store;
    UpdateChoice();
    if (computed_ && isVisible())
        Recompute();
    else
        computed_ = false; // counted when the window is opened
}

void YearOverview::DiaryChanged()
{
    UpdateChoice();
    // Out of sight the figures wait until the window is shown.
    if (isVisible())
        Recompute();
    else
        computed_ = false;
}

void YearOverview::SetMine(bool mine)
{
    if (mine == mine_ && computed_)
        return;
    mine_ = mine;
    UpdateChoice();
    Recompute();
}

void YearOverview::SetTeam(Colour team)
{
    if (team == team_ && !mine_ && computed_)
        return;
    team_ = team;
    mine_ = false;
    Recompute();
}

// "mijn diensten" is offered while the diary names the worker's team; the team it names is the
// one counted.
void YearOverview::UpdateChoice()
{
    const std::optional<wd::Team> my = diary_ ? diary_->MyTeam() : std::nullopt;
    const bool offered = teamBox_->count() > kMineItem;
    if (my && !offered)
        teamBox_->addItem(QStringLiteral("mijn diensten"));
    else if (!my && offered)
        teamBox_->removeItem(kMineItem);
    if (!my)
        mine_ = false;
    else if (mine_)
        team_ = my->colour;
}

void YearOverview::SetYear(int year)
{
    year = std::clamp(year, 1, 9999);
    if (year == year_ && computed_)
        return;
    year_ = year;
    Recompute();
}

void YearOverview::StepYear(int delta)
{
    SetYear(year_ + delta);
}

const ZoneFacts* YearOverview::ZoneOf(int year)
{
    auto it = zones_.find(year);
    if (it == zones_.end())
        it = zones_.emplace(year, SystemZone(std::string(kDefaultZone), year, year)).first;
    return it->second ? &*it->second : nullptr;
}

void YearOverview::Recompute()
{
    StatsInput in;
    in.team = team_;
    in.from = MakeDate(year_, 1, 1);
    in.to = MakeDate(year_, 12, 31);
    in.zone = ZoneOf(year_);
    std::vector<DiaryEntry> entries;
    if (mine_ && diary_) {
        entries = diary_->Entries(in.from, in.to);
        in.diary = entries;
        if (const auto allowance = diary_->LeaveAllowance())
            in.leaveAllowance = EntrySeconds(*allowance);
    }
    if (diary_)
        diaryStamp_ = diary_->ChangeStamp();
    figures_ = ComputeFigures(in);
    table_ = MakeFiguresTable(figures_, TableStyle::Dutch);
    computed_ = true;

    int item = kMineItem;
    if (!mine_)
        item = int(std::find_if(Teams.begin(), Teams.end(), [&](const wd::Team& t) { return t.colour == team_; })
                   - Teams.begin());
    teamBox_->setCurrentIndex(item);
    yearLabel_->setText(QString::number(year_));
    yearBack_->setEnabled(year_ > 1);
    yearForward_->setEnabled(year_ < 9999);
    setWindowTitle(Title());
    chart_->SetFigures(figures_);

    totals_->SetTable(table_);
    // Besides its cells, the whole table as wendeldag-cli stats prints it.
    totals_->setAccessibleDescription(QString::fromStdString(TableText(table_)));
}

QString YearOverview::Title() const
{
    const auto t = TeamOfColour(team_);
    const QString name = t ? ToQString(t->name) : QString();
    if (mine_)
        return QStringLiteral("Jaaroverzicht %1, mijn diensten (ploeg %2)").arg(year_).arg(name);
    return QStringLiteral("Jaaroverzicht %1, ploeg %2").arg(year_).arg(name);
}

// Coming back to the window after the diary changed elsewhere shows the new figures.
bool YearOverview::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && diary_ && diary_->ChangeStamp() != diaryStamp_)
        DiaryChanged();
    return QWidget::event(event);
}

void YearOverview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp: StepYear(-1); return;
    case Qt::Key_Right:
    case Qt::Key_PageDown: StepYear(1); return;
    case Qt::Key_Home: SetYear(1); return;
    case Qt::Key_End: SetYear(9999); return;
    case Qt::Key_Escape: close(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void YearOverview::PrintClick()
{
    QPrinter& printer = printer_();
    if (!TPrnDlg::RunSystemPrinterSetup(printer, this))
        return;
    QString why;
    if (!PrintPage(printer, &why))
        dialogs_.MessageBox(this, QStringLiteral("Fout"), why, MessageIcon::Warning);
}

bool YearOverview::PrintPage(QPrinter& printer, QString* why) const
{
    printer.setDocName(QStringLiteral("Wendeldag"));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter p;
    if (!p.begin(&printer)) {
        if (why)
            *why = QStringLiteral(
                "Het jaaroverzicht kan niet worden afgedrukt: de printer of het bestand is niet te openen.");
        return false;
    }
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    QFont f = ToQFont(Font{});
    f.setPointSizeF(9.0);
    p.setFont(QFont(f, &printer));
    const int line = QFontMetrics(p.font()).height();

    QFont title = p.font();
    title.setPointSizeF(14.0);
    title.setBold(true);
    p.save();
    p.setFont(QFont(title, &printer));
    const int titleHeight = QFontMetrics(p.font()).height();
    p.drawText(QRect(area.left(), area.top(), area.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, Title());
    p.restore();

    // The table takes what it needs at the bottom; the chart the rest.
    const int tableHeight = int(table_.rows.size() + 2) * (line + line / 4) + line / 2;
    const QRect chart(area.left(), area.top() + titleHeight + line, area.width(),
                      area.height() - titleHeight - line - tableHeight - line);
    DrawYearChart(p, chart, figures_);
    DrawFiguresTable(p, QRect(area.left(), chart.bottom() + line, area.width(), tableHeight), table_);
    if (!p.end()) {
        if (why)
            *why = QStringLiteral("Het jaaroverzicht kon niet volledig worden afgedrukt.");
        return false;
    }
    return true;
}

} // namespace wd
