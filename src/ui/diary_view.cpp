/*
 * Joins the diary to the main window from outside, through a callback, a shared store pointer and
 * an event filter. The sheet asks for marks through the callback. The filter turns a left double
 * click on a day, a tooltip request or Enter into the day window or the day's entry lines. Edits
 * made in the day window come back through DiaryChanged, which drops the cached marks, refreshes
 * the window and passes the news to the year overview if there is one. The window and the day
 * window both work on the one store owned here.
 */
#include "diary_view.h"

#include "day_window.h"
#include "dialogs.h"
#include "kal.h"
#include "window_rules/day_details.h"
#include "window_rules/kal_logic.h"
#include "year_overview.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

namespace wd {

DiaryView::DiaryView(TScherm& window, std::filesystem::path path, Dialogs& dialogs)
    : QObject(&window), window_(window), dialogs_(dialogs), store_(std::make_unique<diary::DiaryStore>(std::move(path)))
{
    window_.state().DiaryMarks = [this](Date from, Date to) { return MarksFor(from, to); };
    window_.setDiaryStore(store_.get());
    window_.sheetView()->installEventFilter(this);
    window_.installEventFilter(this);
    // Deferred to the event loop, so the constructor has returned before a message box can open.
    if (!store_->Problem().empty())
        QTimer::singleShot(0, this, &DiaryView::ShowProblemOnce);
}

DiaryView::~DiaryView()
{
    // Both hooks are withdrawn while the store still exists: members are destroyed only after this
    // body, and the window would otherwise keep a callback and a pointer into a dead object.
    window_.state().DiaryMarks = nullptr;
    window_.setDiaryStore(nullptr);
}

const DayMarks* DiaryView::MarksFor(Date from, Date to)
{
    store_->Refresh(); // a diary another program has made since
    if (store_->State() == diary::DiaryState::Absent || store_->State() == diary::DiaryState::Unusable)
        return nullptr;
    // Taken before the marks are read, so a change landing in between leaves an older stamp here
    // and the next call reads again. The result points at the one cached list, which a call for
    // another range overwrites.
    const std::uint64_t stamp = store_->ChangeStamp();
    if (!marksValid_ || from != marksFrom_ || to != marksTo_ || stamp != marksStamp_) {
        marks_.clear();
        for (const auto& [date, kinds] : store_->Marks(from, to))
            marks_.push_back(DayMark{date, kinds});
        marksFrom_ = from;
        marksTo_ = to;
        marksStamp_ = stamp;
        marksValid_ = true;
    }
    return &marks_;
}

// Empty for an absent or unusable file as well as for a day without entries; the tooltip branch
// treats them alike.
QString DiaryView::EntryLines(Date date)
{
    if (store_->State() == diary::DiaryState::Absent || store_->State() == diary::DiaryState::Unusable)
        return {};
    QStringList lines;
    for (const auto& e : store_->Entries(date, date)) {
        QString line = DiaryEntryLine(e);
        // A tooltip is a glance: long texts end in an ellipsis, line breaks become spaces.
        line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A line of 80 stays whole; one of 81 becomes 79 plus the ellipsis, again 80.
        if (line.size() > 80)
            line = line.left(79) + QChar(0x2026);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

Date DiaryView::KeyboardDay() const
{
    const Date today = window_.timeSource().Today();
    const ViewState& view = window_.state().view;
    if (ShowsMonthOf(view, today))
        return today;
    return MakeDate(view.ViewYear, view.ViewMonth, 1);
}

DayWindow* DiaryView::OpenDay(Date date)
{
    // The pointer becomes null once a closed window is deleted, so the next call builds and
    // connects a new one.
    if (!dayWindow_) {
        dayWindow_ = new DayWindow(*store_, date, &window_);
        dayWindow_->setAttribute(Qt::WA_DeleteOnClose);
        connect(dayWindow_, &DayWindow::DiaryChanged, this, &DiaryView::DiaryChanged);
        // The year is read when the overview is requested, since ShowDate may have moved the
        // window to another date.
        connect(dayWindow_, &DayWindow::OverviewRequested, this,
                [this] { window_.OpenMyYearOverview(int(std::chrono::year_month_day{dayWindow_->date()}.year())); });
    } else {
        dayWindow_->ShowDate(date);
    }
    dayWindow_->show();
    dayWindow_->raise();
    dayWindow_->activateWindow();
    return dayWindow_;
}

void DiaryView::DiaryChanged()
{
    // Comes before the refresh, so marks asked for during it are read anew.
    marksValid_ = false;
    window_.Refresh();
    if (TJaarOverzicht* overview = window_.yearOverview())
        overview->DiaryChanged();
}

void DiaryView::ShowProblemOnce()
{
    if (problemShown_ || store_->Problem().empty())
        return;
    // Set before the box opens, so a call arriving while it is up does nothing.
    problemShown_ = true;
    dialogs_.MessageBox(&window_, QStringLiteral("Dagboek"), QString::fromStdString(store_->Problem()),
                        MessageIcon::Warning);
}

bool DiaryView::eventFilter(QObject* watched, QEvent* event)
{
    // During a print job the view's year and month follow the page being printed, so a position on
    // the sheet could give the wrong date.
    if (window_.state().PrintJobInProgress)
        return false;
    QWidget* view = window_.sheetView();
    if (watched == view && event->type() == QEvent::MouseButtonDblClick) {
        const auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint();
        if (me->button() == Qt::LeftButton)
            if (const auto hit = DayCellAt(p.x(), p.y(), view->width(), view->height(), window_.state().view.ViewYear,
                                           window_.state().view.ViewMonth)) {
                OpenDay(hit->date);
                return true;
            }
    } else if (watched == view && event->type() == QEvent::ToolTip) {
        // Days with entries list them below the day's own details; other days are left to the window.
        auto* he = static_cast<QHelpEvent*>(event);
        const auto hit = DayCellAt(he->pos().x(), he->pos().y(), view->width(), view->height(),
                                   window_.state().view.ViewYear, window_.state().view.ViewMonth);
        if (!hit)
            return false;
        const QString lines = EntryLines(hit->date);
        if (lines.isEmpty())
            return false;
        // Plain text whatever the entries hold: no markup of theirs is ever interpreted.
        const QString text = DayDetailsText(hit->date) + QLatin1Char('\n') + lines;
        // Escaping comes first; done after the line breaks, it would turn the br tags into visible
        // text.
        const QString html = QStringLiteral("<p style='white-space:pre'>")
            + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) + QStringLiteral("</p>");
        const Rect& a = hit->area;
        // The cell's right and bottom are exclusive but QRect's corners are inclusive: 10 to 20
        // becomes 10 to 19, still 10 wide. Leaving this rectangle hides the tip.
        QToolTip::showText(he->globalPos(), html, view,
                           QRect(QPoint(a.Left, a.Top), QPoint(a.Right - 1, a.Bottom - 1)));
        return true;
    } else if (watched == &window_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            // After the window's own key handling, which treats Enter as any other key.
            QTimer::singleShot(0, this, [this] { OpenDay(KeyboardDay()); });
    }
    return false;
}

} // namespace wd
