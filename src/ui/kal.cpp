#include "kal.h"

#include "afdr.h"
#include "buildinfo.h"
#include "day_window.h"
#include "diary_part.h"
#include "nav.h"
#include "place_beside.h"
#include "print/print_job.h"
#include "print_command.h"
#include "qt_text/qt_text.h"
#include "rules/roster.h"
#include "sheet/sheet.h"
#include "sheet_qt/qt_canvas.h"
#include "sync_window.h"
#include "wayland_window.h"
#include "window_rules/day_details.h"
#include "window_rules/kal_logic.h"
#include "x11_window.h"
#include "year_overview.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef MessageBox // a method of the dialogs seam has that name
#endif

// Resources of a static library must be registered by hand.
static void InitWendeldagResources()
{
    Q_INIT_RESOURCE(wendeldag);
}

namespace wd {

namespace {

Rect ToRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

constexpr int kClockInterval = 700;
constexpr int kMinOuterWidth = 420;
constexpr int kMinOuterHeight = 336;
constexpr int kSettleDelay = 300;
// How often, and how many times, a frame the window manager had not told by the first show is
// looked for again: every 10 ms for at least 3 s, enough for a manager kept waiting by a busy
// machine; each look is one round trip to the X server.
constexpr int kFrameLookInterval = 10;
constexpr int kFrameLookCount = 300;
// The windows the menus open are made ready this long after the first show: past the first
// paint and the window manager's first answers, well before a user reaches a menu.
constexpr int kPrepareDelay = 300;

enum class Check { No, Yes };

// A menu item wired to its handler where it is made.
template <typename Handler>
QAction* AddAction(QMenu* menu, const QString& text, const QKeySequence& shortcut, TScherm* window, Handler handler,
                   Check check = Check::No)
{
    QAction* a = menu->addAction(text);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    a->setCheckable(check == Check::Yes);
    QObject::connect(a, &QAction::triggered, window, handler);
    return a;
}

} // namespace

TScherm::TScherm(AppState& state, const wd::TimeSource& time, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), state_(state), time_(time), dialogs_(dialogs), compositorSizing_(kSettleDelay)
{
    InitWendeldagResources();
    // The minimum is on the outer size and the window opens centred with its frame: ask the
    // window manager first how wide that frame will be, so its answer is there by the first show.
    if (x11::Available()) {
        winId();
        frameAsked_ = x11::RequestFrameExtents(windowHandle());
    }
    // The sheet keeps the face and style of the window's font and sets its own sizes.
    setFont(ToQFont(WindowFont()));
    // The icon and the logo are read on a second thread while the widgets and menus are made
    // (decoding them is about 1.5 ms); both are in place before the window is first shown.
    auto pictures = std::async(std::launch::async, [] {
        return std::pair(QImage(QStringLiteral(":/wendeldag/icons/wendeldag.png")),
                         QImage(QStringLiteral(":/wendeldag/logo.png")));
    });

    sheetView_ = new SheetView(*this, this);
    setCentralWidget(sheetView_);
    CreateMenus();
    // The menus keep the system's font, not the sheet's. Setting each property to its own value
    // marks it as set, so the menu bar no longer takes it over from the window's font.
    QFont menuFont = QApplication::font(menuBar());
    menuFont.setFamily(menuFont.family());
    menuFont.setPointSizeF(menuFont.pointSizeF());
    menuFont.setWeight(menuFont.weight());
    menuBar()->setFont(menuFont);
    // Escape reaches the window also when the menu bar kept the focus (see eventFilter).
    menuBar()->installEventFilter(this);
    // A held key is one press and one release, however far behind the program is.
    x11::UseDetectableAutoRepeat();
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive)
            KeyboardLeft();
    });

    Clock_ = new QTimer(this);
    Clock_->setInterval(kClockInterval);
    connect(Clock_, &QTimer::timeout, this, &TScherm::ClockTimer);

    settleTimer_ = new QTimer(this);
    settleTimer_->setSingleShot(true);
    settleTimer_->setInterval(kSettleDelay);
    connect(settleTimer_, &QTimer::timeout, this, &TScherm::KeepProportionAfterResize);

    FormCreate();
    Clock_->start();

    frameLook_ = new QTimer(this);
    frameLook_->setSingleShot(true);
    frameLook_->setInterval(kFrameLookInterval);
    connect(frameLook_, &QTimer::timeout, this, &TScherm::LookForLateFrame);

    // By now the window manager has mostly answered: the minimum below is then set with the frame.
    if (frameAsked_)
        frame_ = x11::FrameExtents(windowHandle());
    // Opens at the smallest size, in proportion.
    const int menuHeight = menuBar()->sizeHint().height();
    resize(kMinOuterWidth, kMinOuterWidth * 3 / 4 + menuHeight);
    UpdateMinimumSize();

    auto [icon, logo] = pictures.get();
    setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    Logo_ = logo;
}

TScherm::~TScherm()
{
    SetDiary(nullptr); // before the widgets go, the diary among them
}

QString TScherm::applicationTitle()
{
    return QString::fromUtf8(ApplicationTitle);
}

void TScherm::setNavigator(TBladerTool* navigator)
{
    navigator_ = navigator;
    // Each step and "vandaag" repaint before they return: direct connections.
    connect(navigator, &TBladerTool::viewChanged, this, &TScherm::Refresh, Qt::DirectConnection);
    connect(navigator, &TBladerTool::keyEvent, this, &TScherm::KeyEvent, Qt::DirectConnection);
    connect(navigator, &TBladerTool::closed, this, [this] {
        // Both "Bladeren" items lose their check mark, the main menu's first.
        miBladeren_->setChecked(false);
        if (miNav_)
            miNav_->setChecked(false);
    });
}

void TScherm::FormCreate()
{
    setWindowTitle(applicationTitle());
    ShowMonthOf(state_.view, time_.Today());
    state_.view.LastDate = time_.Today();
#ifdef Q_OS_WIN
    state_.view.FrameWidth = GetSystemMetrics(SM_CXDLGFRAME);
#else
    // Read from the real frame once the window manager has framed the window (miNavClick).
    state_.view.FrameWidth = 0;
#endif
}

void TScherm::CreateMenus()
{
    // The team filter: one submenu, shown in both menus; its captions carry no accelerators.
    miBeeld_ = new QMenu(QStringLiteral("B&eeld"), this);
    filterGroup_ = new QActionGroup(this);
    filterGroup_->setExclusive(true);
    auto filterItem = [this](const QString& caption, Colour team) {
        QAction* a = miBeeld_->addAction(caption);
        a->setCheckable(true);
        a->setData(QVariant::fromValue(quint32(team)));
        filterGroup_->addAction(a);
        return a;
    };
    miAlleKleuren_ = filterItem(QStringLiteral("Alle kleuren"), 0);
    miBeeld_->addSeparator();
    const QStringList teamCaptions = TeamNameList();
    for (std::size_t i = 0; i < Teams.size(); ++i)
        miTeams_[i] = filterItem(teamCaptions[qsizetype(i)], Teams[i].colour);
    const auto itemOf = [this](Colour team) {
        return miTeams_[std::size_t(std::ranges::find(Teams, team, &Team::colour) - Teams.begin())];
    };
    miRood_ = itemOf(clRed);
    miWit_ = itemOf(clWhite);
    miGeel_ = itemOf(clYellow);
    miGroen_ = itemOf(clGreen);
    miBlauw_ = itemOf(clBlue);
    miAlleKleuren_->setChecked(true);
    connect(filterGroup_, &QActionGroup::triggered, this, &TScherm::miKleurClick);

    // Main menu.
    miBestandTop_ = menuBar()->addMenu(QStringLiteral("&Bestand"));
    miAfsluiten_ = AddAction(miBestandTop_, QStringLiteral("&Afsluiten"), QKeySequence(Qt::ALT | Qt::Key_F4), this,
                             &TScherm::AfsluitenClick);
    miPrint_ = AddAction(miBestandTop_, QStringLiteral("A&fdrukken"), QKeySequence(Qt::CTRL | Qt::Key_P), this,
                         &TScherm::miAfdrukkenClick);
    miBestandTop_->addSeparator();
    syncItem_ = AddAction(miBestandTop_, QStringLiteral("&Synchroniseren…"), {}, this, &TScherm::SyncClick);
    miBeeldTop_ = menuBar()->addMenu(QStringLiteral("B&eeld"));
    miBladeren_ = AddAction(miBeeldTop_, QStringLiteral("&Bladeren"), QKeySequence(Qt::CTRL | Qt::Key_B), this,
                            &TScherm::miNavClick, Check::Yes);
    miOnTop_ = AddAction(miBeeldTop_, QStringLiteral("&Altijd in beeld"), QKeySequence(Qt::CTRL | Qt::Key_A), this,
                         &TScherm::AlwaysOnTop, Check::Yes);
    miBeeldTop_->addMenu(miBeeld_);
    miBeeldTop_->addSeparator();
    yearOverviewItem_ = AddAction(miBeeldTop_, QStringLiteral("&Jaaroverzicht"), {}, this, &TScherm::YearOverviewClick);
    miHelpTop_ = menuBar()->addMenu(QStringLiteral("&Help"));
    miInhoud_
        = AddAction(miHelpTop_, QStringLiteral("&Inhoud"), QKeySequence(Qt::Key_F1), this, &TScherm::miHelp1Click);
    miHelpTop_->addSeparator();
    miOver_ = AddAction(miHelpTop_, QStringLiteral("&Over"), {}, this, &TScherm::miInfoClick);

    // Popup menu. Its shortcuts are shown, but only the main menu's act on the window, so
    // that one key never matches two actions.
    PopupMenu_ = new QMenu(this);
    miAfdrukken_ = AddAction(PopupMenu_, QStringLiteral("&Afdrukken"), QKeySequence(Qt::CTRL | Qt::Key_P), this,
                             &TScherm::miAfdrukkenClick);
    miAltijd_ = AddAction(PopupMenu_, QStringLiteral("A&ltijd in beeld"), QKeySequence(Qt::CTRL | Qt::Key_A), this,
                          &TScherm::AlwaysOnTop, Check::Yes);
    miNav_ = AddAction(PopupMenu_, QStringLiteral("&Bladeren"), QKeySequence(Qt::CTRL | Qt::Key_B), this,
                       &TScherm::miNavClick, Check::Yes);
    PopupMenu_->addSeparator();
    PopupMenu_->addMenu(miBeeld_);
    miJaar_ = AddAction(PopupMenu_, QStringLiteral("&Ga naar jaar?"), {}, this, &TScherm::KeuzeJClick);
    PopupMenu_->addSeparator();
    miAfsluiten1_ = AddAction(PopupMenu_, QStringLiteral("A&fsluiten"), QKeySequence(Qt::ALT | Qt::Key_F4), this,
                              &TScherm::AfsluitenClick);
    PopupMenu_->addSeparator();
    miHelp1_ = AddAction(PopupMenu_, QStringLiteral("&Help"), QKeySequence(Qt::Key_F1), this, &TScherm::miHelp1Click);
    miInfo_ = AddAction(PopupMenu_, QStringLiteral("&Info"), {}, this, &TScherm::miInfoClick);
    for (QAction* a : PopupMenu_->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    FollowMenus();

    // Where the desktop cannot keep a window on top, the item says why instead of showing a
    // check mark that does nothing.
    const QString onTopMissing = OnTopUnavailable();
    if (!onTopMissing.isEmpty())
        for (QAction* a : {miAltijd_, miOnTop_}) {
            a->setEnabled(false);
            a->setToolTip(onTopMissing);
        }
    PopupMenu_->setToolTipsVisible(true);
    miBeeldTop_->setToolTipsVisible(true);
}

QString TScherm::OnTopUnavailable()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return QStringLiteral("Onder Wayland mag een programma zichzelf niet boven andere vensters houden. "
                              "Start de kalender via XWayland (zonder QT_QPA_PLATFORM=wayland) om dit te gebruiken.");
    if (x11::ManagerKeepsOnTop() == false)
        return QStringLiteral("Dit bureaublad kan geen venster boven andere vensters houden.");
    return {};
}

void TScherm::FollowMenus()
{
    // Every menu of the menu bar and the popup menu, submenus too; connected once each.
    std::vector<QMenu*> menus{PopupMenu_};
    for (QAction* a : menuBar()->actions())
        if (a->menu())
            menus.push_back(a->menu());
    for (std::size_t i = 0; i < menus.size(); ++i) {
        for (QAction* a : menus[i]->actions())
            if (a->menu() && std::ranges::find(menus, a->menu()) == menus.end())
                menus.push_back(a->menu());
        connect(menus[i], &QMenu::aboutToHide, this, &TScherm::MenuClosed, Qt::UniqueConnection);
    }
}

void TScherm::MenuClosed()
{
    // Once the menu is gone (Escape hands the keyboard to the menu bar after this signal), the
    // keys are the sheet's again, however the menu was opened: Enter opens the day, Escape
    // ends the program.
    QTimer::singleShot(0, this, [this] {
        if (!QApplication::activePopupWidget())
            sheetView_->setFocus(Qt::PopupFocusReason);
    });
}

YearOverview* TScherm::MakeYearOverview()
{
    if (!overview_) {
        overview_ = new YearOverview(
            dialogs_, [this]() -> QPrinter& { return printDialog()->Printer(); }, this);
        overview_->SetDiary(diary_ ? &diary_->store() : nullptr);
    }
    return overview_;
}

void TScherm::PrepareWindows()
{
    // What "Beeld" -> "Jaaroverzicht" opens, made ready while the user looks at the sheet.
    const DisplayChoice d = displayChoice();
    MakeYearOverview()->Prepare(d.OneTeam ? std::optional(d.ChosenTeam) : std::nullopt, state_.view.ViewYear);
    // And the day window Enter opens, for the day it would open now: made and styled, not shown
    // (its size and place are still decided when it opens).
    if (diary_ && !dayWindow_) {
        MakeDayWindow(KeyboardDay());
        dayWindow_->ensurePolished();
    }
}

void TScherm::SyncClick()
{
    if (!syncWindow_)
        syncWindow_ = new SyncWindow(diary_ ? diary_->store().Path() : diary::DefaultDiaryPath(), this);
    syncWindow_->Open();
}

void TScherm::YearOverviewClick()
{
    ShowYearOverview(state_.view.ViewYear, OverviewOf::Team);
}

void TScherm::ShowYearOverview(int year, OverviewOf what)
{
    // The team the filter shows; the overview decides what stands for all colours.
    const DisplayChoice d = displayChoice();
    if (what == OverviewOf::Mine)
        MakeYearOverview()->ShowMine(d.OneTeam ? d.ChosenTeam : Teams[0].colour, year);
    else
        MakeYearOverview()->ShowFromMenu(d.OneTeam ? std::optional(d.ChosenTeam) : std::nullopt, year);
}

void TScherm::SetDiary(DiaryPart* diary)
{
    if (diary_)
        disconnect(diary_, nullptr, this, nullptr);
    if (dayWindow_)
        dayWindow_->close();
    diary_ = diary;
    diaryProblemShown_ = false;
    if (overview_)
        overview_->SetDiary(diary_ ? &diary_->store() : nullptr);
    if (diary_) {
        connect(diary_, &DiaryPart::changed, this, &TScherm::DiaryChanged);
        connect(diary_, &QObject::destroyed, this, [this] { SetDiary(nullptr); });
        if (!diary_->Problem().isEmpty())
            QTimer::singleShot(0, this, &TScherm::ShowDiaryProblemOnce);
        Refresh();
    }
}

void TScherm::DiaryChanged()
{
    // By the day window or by another program: every view of the diary follows.
    Refresh();
    if (dayWindow_)
        dayWindow_->Reload();
    if (overview_)
        overview_->DiaryChanged();
    ShowDiaryProblemOnce();
    // The calendar on the user's server follows, once sync is set up; without it nothing is made.
    if (diary_ && !syncWindow_ && std::filesystem::exists(sync::SettingsPath(diary_->store().Path())))
        syncWindow_ = new SyncWindow(diary_->store().Path(), this);
    if (syncWindow_)
        syncWindow_->SyncSoon();
}

void TScherm::ShowDiaryProblemOnce()
{
    if (!diary_ || diaryProblemShown_ || diary_->Problem().isEmpty())
        return;
    diaryProblemShown_ = true;
    dialogs_.MessageBox(this, QStringLiteral("Dagboek"), diary_->Problem(), MessageIcon::Warning);
}

Date TScherm::KeyboardDay() const
{
    const Date today = time_.Today();
    if (IsMonthShown(state_.view, today))
        return today;
    return MakeDate(state_.view.ViewYear, state_.view.ViewMonth, 1);
}

DayWindow* TScherm::OpenDayWindow(Date date)
{
    if (!diary_)
        return nullptr;
    // The keyboard goes to the day window: a key still down is released there.
    KeyboardLeft();
    if (!dayWindow_)
        MakeDayWindow(date);
    else
        dayWindow_->ShowDate(date);
    if (!dayWindow_->isVisible()) {
        // Within the screen, less room for a frame, and beside the calendar where there is room.
        if (const QScreen* s = screen())
            dayWindow_->resize(dayWindow_->size().boundedTo(s->availableGeometry().size() - QSize(10, 40)));
        PlaceBeside(*dayWindow_, *this);
    }
    dayWindow_->show();
    dayWindow_->raise();
    dayWindow_->activateWindow();
    return dayWindow_;
}

void TScherm::MakeDayWindow(Date date)
{
    dayWindow_ = new DayWindow(diary_->store(), date, this);
    dayWindow_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dayWindow_, &DayWindow::DiaryChanged, diary_, &DiaryPart::Saved);
    connect(dayWindow_, &DayWindow::OverviewRequested, this, [this] {
        ShowYearOverview(int(std::chrono::year_month_day{dayWindow_->date()}.year()), OverviewOf::Mine);
    });
}

DayWindow* TScherm::dayWindow() const
{
    return dayWindow_;
}

DayWords TScherm::WordsOfDay(Date date)
{
    return wd::WordsOfDay(date, diary_ ? diary_->EntriesOf(date) : std::vector<DiaryEntry>{});
}

DisplayChoice TScherm::displayChoice() const
{
    DisplayChoice d;
    d.Printing = state_.PrintJobInProgress;
    d.OneTeam = !miAlleKleuren_->isChecked();
    for (QAction* a : miTeams_)
        if (a->isChecked())
            d.ChosenTeam = Colour(a->data().value<quint32>());
    return d;
}

bool TScherm::SheetCanShow() const
{
    return sheetView_->isVisible() && !isMinimized() && sheetView_->width() > 0 && sheetView_->height() > 0;
}

bool TScherm::CurrentMonthShown() const
{
    return IsMonthShown(state_.view, time_.Today());
}

void TScherm::Refresh()
{
    if (state_.PrintJobInProgress)
        return;
    // The clamp holds even when nothing can be painted, so a step never starts out of range.
    ClampView(state_.view);
    sheetView_->Invalidate();
    if (!SheetCanShow())
        return;
    RenderSheet();
    sheetView_->repaint();
}

void TScherm::RenderSheet()
{
    sheetView_->Render([this](QtCanvas& canvas, QPainter& painter, QSize size) {
        canvas.font = ToFont(font(), canvas.font.PixelsPerInch);
        state_.sheet.OriginX = 0;
        state_.sheet.OriginY = 0;
        const DisplayChoice display = displayChoice();
        SheetContext ctx{state_.sheet, state_.view, display, state_.texts, time_.Today()};
        if (diary_) {
            const Date first = GridFirstDate(state_.view.ViewYear, state_.view.ViewMonth);
            ctx.marks = diary_->MarksFor(first, first + std::chrono::days{41});
        }
        const auto logo = DrawMonthSheet(canvas, size.width(), size.height(), ctx);
        if (logo && !Logo_.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRect(logo->Left, logo->Top, logo->Width, logo->Height), Logo_);
        }
    });
}

void TScherm::RenderIfStale()
{
    // While a print job runs the window shows the sheet it had: drawing a new one would
    // disturb the sheet state the job is using.
    if (state_.PrintJobInProgress)
        return;
    const ViewState before = state_.view;
    ClampView(state_.view);
    if (state_.view.ViewYear != before.ViewYear || state_.view.ViewMonth != before.ViewMonth)
        sheetView_->Invalidate();
    if (sheetView_->Dirty())
        RenderSheet();
}

void TScherm::SchermPaint(QPaintEvent* event)
{
    RenderIfStale();
    sheetView_->Paint(event, state_.sheet.TodayFrame, state_.sheet.BlinkOn);
}

void TScherm::SheetToolTip(QHelpEvent* event)
{
    // While a print job runs the view names the sheet being printed, not the one shown.
    const auto hit = state_.PrintJobInProgress
        ? std::nullopt
        : DayCellAt(event->pos().x(), event->pos().y(), sheetView_->width(), sheetView_->height(), state_.view.ViewYear,
                    state_.view.ViewMonth);
    if (!hit) {
        QToolTip::hideText();
        event->ignore();
        return;
    }
    const DayWords words = WordsOfDay(hit->date);
    QString tip = words.Text();
    if (!words.entries.empty()) {
        // Each entry after a square in its mark's colour: the legend where the user looks.
        // Escaped whatever the entries hold, so no markup of theirs is ever interpreted.
        tip = words.details.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        for (const auto& [kind, line] : words.entries)
            tip += QStringLiteral("<br><span style='color:%1'>&#x25A0;</span>&nbsp;%2")
                       .arg(ToQColor(DiaryMarkColour(kind)).name(), line.toHtmlEscaped());
        tip = QStringLiteral("<p style='white-space:pre'>") + tip + QStringLiteral("</p>");
    }
    const Rect& a = hit->area;
    // Bound to the cell, so moving to the next day brings that day's text.
    QToolTip::showText(event->globalPos(), tip, sheetView_,
                       QRect(QPoint(a.Left, a.Top), QPoint(a.Right - 1, a.Bottom - 1)));
}

std::optional<SheetViewHost::Month> TScherm::ReaderMonth() const
{
    // While a print job runs the view names the sheet being printed, not the one shown.
    if (state_.PrintJobInProgress)
        return std::nullopt;
    ViewState view = state_.view;
    ClampView(view);
    return Month{view.ViewYear, view.ViewMonth};
}

QString TScherm::ReaderWords(Date date)
{
    return WordsOfDay(date).Text();
}

Date TScherm::ReaderDay() const
{
    return KeyboardDay();
}

void TScherm::SheetDoubleClick(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const auto hit = state_.PrintJobInProgress || event->button() != Qt::LeftButton
        ? std::nullopt
        : DayCellAt(p.x(), p.y(), sheetView_->width(), sheetView_->height(), state_.view.ViewYear,
                    state_.view.ViewMonth);
    if (hit && OpenDayWindow(hit->date))
        event->accept();
    else
        event->ignore();
}

void TScherm::FormResize()
{
    // Every position on the sheet scales with the client size.
    sheetView_->Invalidate();
    sheetView_->update();
}

void TScherm::ClockTimer()
{
    const Date today = time_.Today();
    // While a print job runs the view names the sheet being printed, not what is shown.
    if (state_.PrintJobInProgress)
        return;
    if (CurrentMonthShown()) {
        state_.sheet.BlinkOn = !state_.sheet.BlinkOn;
        sheetView_->ShowFrame();
        const Rect& f = state_.sheet.TodayFrame;
        if (f.Right > f.Left && f.Bottom > f.Top && SheetCanShow() && !sheetView_->Dirty())
            sheetView_->RepaintFrame(f);
    }
    // A new date (midnight, or the clock moved forward) shows today's month. During a print
    // job LastDate stays, so the move comes with the first tick after the job.
    if (today > state_.view.LastDate) {
        ShowMonthOf(state_.view, today);
        Refresh();
        state_.view.LastDate = today;
    }
}

void TScherm::AfsluitenClick()
{
    close();
}

void TScherm::FormClose()
{
    // The navigator goes with the main window.
    if (navigator_)
        navigator_->close();
}

void TScherm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TScherm::FormKeyDown(QObject* sender, std::uint16_t& key, Qt::KeyboardModifiers)
{
    if (state_.PrintJobInProgress)
        return;
    if (key == vk::Escape)
        close();
    state_.flags = FlagsForKey(key);
    switch (key) {
    case vk::Home:
        if (navigator_)
            navigator_->HomeBtnClick(sender);
        break;
    case vk::Left:
    case vk::Up:
    case vk::Right:
    case vk::Down:
        // The navigator's timer alone sets the pace while the key is held.
        if (navigator_ && !navigator_->Timer1()->isActive())
            navigator_->StartTimer();
        break;
    case vk::Apps: PopupMenu_->popup(QCursor::pos()); break;
    case vk::Return:
        // Once this press is handled: the day window takes the keyboard.
        QTimer::singleShot(0, this, [this] { OpenDayWindow(KeyboardDay()); });
        break;
    default: break;
    }
}

void TScherm::FormKeyUp(QObject*, std::uint16_t&, Qt::KeyboardModifiers)
{
    if (navigator_)
        navigator_->ReStartTimer();
}

void TScherm::KeyEvent(QObject* sender, QKeyEvent* event)
{
    event->accept();
    if (event->isAutoRepeat())
        return;
    // The key itself, not what it types: Shift must not make Up another key.
    const int id = event->nativeScanCode() != 0 ? int(event->nativeScanCode()) : event->key();
    std::uint16_t key = VirtualKeyOf(event->key());
    if (event->type() == QEvent::KeyPress) {
        // A press of a key that is still down is the keyboard's repeat, whatever its flag says.
        if (keysDown_.contains(id))
            return;
        keysDown_.insert(id);
        FormKeyDown(sender, key, event->modifiers());
    } else {
        keysDown_.remove(id);
        FormKeyUp(sender, key, event->modifiers());
    }
}

void TScherm::KeyboardLeft()
{
    // The release of a held key now goes to another program: the hold ends here.
    if (keysDown_.isEmpty())
        return;
    keysDown_.clear();
    std::uint16_t key = vk::None;
    FormKeyUp(this, key, {});
}

void TScherm::keyPressEvent(QKeyEvent* event)
{
    KeyEvent(this, event);
}

void TScherm::keyReleaseEvent(QKeyEvent* event)
{
    KeyEvent(this, event);
}

bool TScherm::eventFilter(QObject* watched, QEvent* event)
{
    // Once the menu bar has had the keyboard (a click on a menu, a tap on Alt) it keeps the
    // focus and takes Escape for itself. With no menu open, Escape is the window's.
    if (watched == menuBar() && event->type() == QEvent::KeyPress && !state_.PrintJobInProgress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !QApplication::activePopupWidget()) {
        KeyEvent(this, static_cast<QKeyEvent*>(event));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TScherm::FormMouseWheel(QObject*, Qt::KeyboardModifiers, int delta, QPoint, bool& handled)
{
    if (delta == 0)
        return;
    state_.flags = FlagsForWheel(delta);
    handled = false;
    if (navigator_)
        navigator_->Timer1Timer();
}

void TScherm::HandleWheel(QWheelEvent* event)
{
    // Each completed notch is one wheel step of one month.
    const int steps
        = wheelSteps_.Add(event->angleDelta().y(), event->pixelDelta().y(), event->phase() == Qt::ScrollBegin);
    bool handled = false;
    for (int i = 0; i < std::abs(steps); ++i)
        FormMouseWheel(this, event->modifiers(), steps < 0 ? -WheelSteps::kNotch : WheelSteps::kNotch,
                       event->position().toPoint(), handled);
    if (!handled)
        event->ignore();
}

void TScherm::wheelEvent(QWheelEvent* event)
{
    HandleWheel(event);
}

void TScherm::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : QCursor::pos();
    PopupMenu_->popup(at);
    event->accept();
}

void TScherm::miKleurClick(QAction* sender)
{
    if (sender)
        sender->setChecked(true);
    Refresh();
}

void TScherm::AlwaysOnTop(bool checked)
{
    miAltijd_->setChecked(checked);
    miOnTop_->setChecked(checked);
    // Change the stacking only: recreating the window would move and hide it.
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, checked);
    overrideWindowFlags(flags);
    if (QWindow* w = windowHandle())
        w->setFlags(flags);
}

void TScherm::miNavClick(bool checked)
{
    miNav_->setChecked(checked);
    miBladeren_->setChecked(checked);
    if (!navigator_)
        return;
    if (checked) {
        // Over the top-left corner of the client area, just below the menu bar. Placed before
        // it shows: the first time, only then can the window manager put the frame there.
        const QRect outer = frameGeometry();
        state_.view.FrameWidth = geometry().x() - outer.x();
        const QPoint client = sheetView_->mapToGlobal(QPoint(0, 0));
        // On Wayland the navigator is placed relative to this window, whose place on the screen
        // no Wayland program knows: only the sheet's own corner counts there.
        const int left = wayland::Available() ? client.x() : outer.x() + state_.view.FrameWidth;
        navigator_->move(left, client.y());
        navigator_->show();
        navigator_->raise();
        navigator_->activateWindow();
    } else {
        navigator_->close();
    }
}

void TScherm::KeuzeJClick()
{
    if (state_.PrintJobInProgress)
        return;
    const QString answer
        = dialogs_.InputBox(this, QStringLiteral("Nieuw jaar"), QStringLiteral("voer jaar in"), QString());
    const YearAnswer result = EvaluateYearAnswer(answer);
    switch (result.kind) {
    case YearAnswer::Empty: return;
    case YearAnswer::Invalid:
        dialogs_.Beep();
        dialogs_.MessageBox(this, QStringLiteral("Fout"), InvalidYearText(answer), MessageIcon::Warning);
        Refresh();
        return;
    case YearAnswer::Valid:
        state_.view.ViewYear = result.year;
        Refresh();
        return;
    }
}

void TScherm::miHelp1Click()
{
    dialogs_.MessageBox(this, applicationTitle(), HelpText(), MessageIcon::Information);
}

void TScherm::miInfoClick()
{
    dialogs_.MessageBox(this, QStringLiteral("Info"),
                        AboutText(QString::fromUtf8(build::Version), QString::fromUtf8(build::Company),
                                  QString::fromUtf8(build::Legal), QString::fromUtf8(build::MakerDepartment),
                                  QString::fromUtf8(build::MakerPhone), QString::fromUtf8(build::MakerEmail)),
                        MessageIcon::Information);
}

void TScherm::miAfdrukkenClick()
{
    // The marks of every date the page can show, read before the job (it steps the view) and
    // kept by value: the window's own repaints read the diary's marks of its month meanwhile.
    DayMarks marks;
    if (diary_) {
        const auto [from, to] = PrintableDates(state_.view.ViewYear, state_.view.ViewMonth);
        if (const DayMarks* m = diary_->MarksFor(from, to))
            marks = *m;
    }
    RunPrintCommand(
        {*this, state_, dialogs_, time_, printDialog(), [this] { Refresh(); }, [this] { ClockTimer(); }, &marks});
}

TPrnDlg* TScherm::printDialog()
{
    // Made when printing is first asked for: building it, and the printer with it, is not
    // part of the start.
    if (!printDialog_)
        printDialog_ = new TPrnDlg(state_, this);
    return printDialog_;
}

void TScherm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (firstShow_) {
        firstShow_ = false;
        FollowMenus(); // also those added to the menus after the window was made
        sheetView_->setFocus(Qt::OtherFocusReason);
        if (frameAsked_ && !frame_)
            frame_ = x11::FrameExtents(windowHandle());
        PlaceCentred();
        // Not told yet: shown now all the same, and centred again once the answer is there.
        if (frameAsked_ && !frame_)
            frameLook_->start();
        // The first sheet is drawn while the window manager maps the window, so the first
        // paint finds it drawn (if the paint comes first, it draws it, as any paint would).
        QTimer::singleShot(0, this, &TScherm::RenderIfStale);
        QTimer::singleShot(kPrepareDelay, this, &TScherm::PrepareWindows);
    }
    UpdateMinimumSize();
    settledFrame_ = frameGeometry();
    if (frame_ && settledFrame_.size() == size())
        settledFrame_ = geometry().marginsAdded(*frame_);
}

void TScherm::PlaceCentred()
{
    // Centred with its frame, known before the window is framed on X11.
    QScreen* s = screen();
    if (!s)
        return;
    const QRect avail = s->availableGeometry();
    const QMargins m = FrameMargins();
    const QSize outer = size().grownBy(m);
    const QPoint frameAt(avail.x() + (avail.width() - outer.width()) / 2,
                         avail.y() + (avail.height() - outer.height()) / 2);
    if (frame_)
        setGeometry(QRect(frameAt + QPoint(m.left(), m.top()), size())); // the client's place
    else
        move(frameAt);
}

void TScherm::LookForLateFrame()
{
    frame_ = x11::FrameExtents(windowHandle());
    if (!frame_) {
        if (++frameLooks_ < kFrameLookCount)
            frameLook_->start();
        return;
    }
    if (!isVisible() || windowState() != Qt::WindowNoState)
        return;
    PlaceCentred();
    UpdateMinimumSize();
    settledFrame_ = geometry().marginsAdded(*frame_);
}

QMargins TScherm::FrameMargins() const
{
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    if (outer != inner)
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    return frame_.value_or(QMargins());
}

void TScherm::UpdateMinimumSize()
{
    // The limit is on the outer size.
    const QMargins m = FrameMargins();
    const QSize wanted(std::max(0, kMinOuterWidth - m.left() - m.right()),
                       std::max(0, kMinOuterHeight - m.top() - m.bottom()));
    if (minimumSize() != wanted)
        setMinimumSize(wanted);
}

void TScherm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    UpdateMinimumSize();
#ifndef Q_OS_WIN
    // Only sizes the user or the window manager chose; our own resizes are not spontaneous.
    if (event->spontaneous() && isVisible() && windowState() == Qt::WindowNoState) {
        if (wayland::Available()) {
            AnswerCompositorSize(event->oldSize(), event->size());
            return;
        }
        if (!settleTimer_->isActive() && x11::MouseButtonDown()) {
            // The first step of a drag: the mouse sits on the edge it holds.
            const QPoint p = QCursor::pos();
            dragEdge_ = DraggedEdge(ToRect(settledFrame_), ToRect(frameGeometry()), ScreenPoint{p.x(), p.y()});
            adjustedFrom_ = QSize(); // the user's own size is never refused
        }
        settleTimer_->start();
    }
#endif
}

void TScherm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Once framed, the frame is known from the window itself.
    UpdateMinimumSize();
    if (!settleTimer_->isActive() && windowState() == Qt::WindowNoState)
        settledFrame_ = frameGeometry();
}

void TScherm::KeepProportionAfterResize()
{
    // The window manager applies the pointer's size again when the button comes up: only
    // then is the drag over.
    if (x11::MouseButtonDown()) {
        settleTimer_->start();
        return;
    }
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QRect before = settledFrame_;
    const std::optional<int> held = std::exchange(dragEdge_, std::nullopt);
    settledFrame_ = outer;
    if (!isVisible() || windowState() != Qt::WindowNoState)
        return;
    // A window manager that insists on its size gets one answer, not a tug of war.
    if (inner.size() == adjustedFrom_)
        return;
    const int edge = held && *held != 0 ? *held : DraggedEdge(ToRect(before), ToRect(outer), std::nullopt);
    const int a = (inner.top() - outer.top()) + menuBar()->height();
    const Rect kept = KeepProportion(ToRect(outer), edge, a);
    const QRect keptOuter(QPoint(kept.Left, kept.Top), QPoint(kept.Right - 1, kept.Bottom - 1));
    if (keptOuter == outer)
        return;
    adjustedFrom_ = inner.size();
    setGeometry(keptOuter.marginsRemoved(FrameMargins()));
    settledFrame_ = keptOuter;
}

void TScherm::AnswerCompositorSize(const QSize& own, const QSize& offered)
{
    // Answered at once, the proportion holds while the edge is held. Where the compositor keeps
    // the window is its own: only the size is answered.
    const QMargins m = FrameMargins();
    const auto outer = [&m](const QSize& s) {
        return WindowSize{s.width() + m.left() + m.right(), s.height() + m.top() + m.bottom()};
    };
    const std::optional<WindowSize> kept = compositorSizing_.Answer(
        outer(own), outer(offered), m.top() + menuBar()->height(), answeredAt_.isValid() ? answeredAt_.elapsed() : 0);
    if (!kept)
        return;
    answeredAt_.start();
    resize(QSize(kept->Width, kept->Height).shrunkBy(m));
}

#ifdef Q_OS_WIN
bool TScherm::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    MSG* msg = static_cast<MSG*>(message);
    if (msg && msg->message == WM_SIZING) {
        RECT* r = reinterpret_cast<RECT*>(msg->lParam);
        const int a = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU);
        const Rect proposed{std::int32_t(r->left), std::int32_t(r->top), std::int32_t(r->right),
                            std::int32_t(r->bottom)};
        const Rect kept = KeepProportion(proposed, int(msg->wParam), a);
        r->left = kept.Left;
        r->top = kept.Top;
        r->right = kept.Right;
        r->bottom = kept.Bottom;
        *result = 0;
        return true;
    }
    return QMainWindow::nativeEvent(eventType, message, result);
}
#endif

} // namespace wd
