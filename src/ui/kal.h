#pragma once
// The main window: one month of the rota filling the client area, the menus and keys that
// move it, the clock that blinks today's frame and follows the date.
#include "dialogs.h"
#include "rules/roster.h"
#include "sheet_view.h"
#include "time_source.h"
#include "window_rules/app_state.h"
#include "window_rules/day_details.h"
#include "window_rules/kal_logic.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSet>

#include <array>
#include <cstdint>
#include <optional>

class QAction;
class QActionGroup;
class QHelpEvent;
class QKeyEvent;
class QMenu;
class QTimer;

namespace wd {

class DayWindow;
class DiaryPart;
class SyncWindow;
class TBladerTool;
class TPrnDlg;
class YearOverview;

class TScherm : public QMainWindow, private SheetViewHost {
    Q_OBJECT
public:
    // The state, the time source and the dialogs outlive the window.
    TScherm(AppState& state, const wd::TimeSource& time, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TScherm() override;

    AppState& state() { return state_; }
    const wd::TimeSource& timeSource() const { return time_; }
    Dialogs& dialogs() { return dialogs_; }
    static QString applicationTitle();

    // The navigator owns the step engine. Start-up hands it over once both exist.
    void setNavigator(TBladerTool* navigator);
    TBladerTool* navigator() const { return navigator_; }
    // The print dialog, made on the first call; tests hand in their own first.
    void setPrintDialog(TPrnDlg* dialog) { printDialog_ = dialog; }
    TPrnDlg* printDialog();

    // The worker's diary: a part the window asks for the marks, a day's entries and the store
    // of the day window. Null: none, and the window looks and acts exactly as without one.
    void SetDiary(DiaryPart* diary);
    DiaryPart* diary() const { return diary_; }
    // The day window of a date (double click, Enter): one window, moved to the new date when
    // it is already open. Null without a diary.
    DayWindow* OpenDayWindow(Date date);
    DayWindow* dayWindow() const;
    // The day Enter opens: today when the month shown holds it, else the 1st of that month.
    Date KeyboardDay() const;
    // What the window says about a day, in its tooltip and to a screen reader: the date, the
    // shifts' teams, the label and the diary's entries.
    DayWords WordsOfDay(Date date);

    // The year overview, the one way to it: from "Beeld" the filter's team (with all colours
    // the first team), from the day window the worker's own shifts when the diary names a team.
    enum class OverviewOf { Team, Mine };
    void ShowYearOverview(int year, OverviewOf what);
    YearOverview* yearOverview() const { return overview_; }
    // The windows the menus open, made ready out of sight after the first show (also by a timer).
    void PrepareWindows();

    // The team filter of the "Beeld" menu as the sheet reads it on screen.
    DisplayChoice displayChoice() const;

    // Clamps the view and, when the window can be seen, redraws the sheet and paints it now.
    // While a print job is in progress it does nothing (the job owns the view).
    void Refresh();

    // Handlers.
    void FormCreate();
    void ClockTimer();
    void FormClose();
    void AfsluitenClick();
    void FormKeyDown(QObject* sender, std::uint16_t& key, Qt::KeyboardModifiers shift);
    void FormKeyUp(QObject* sender, std::uint16_t& key, Qt::KeyboardModifiers shift);
    void FormMouseWheel(QObject* sender, Qt::KeyboardModifiers shift, int delta, QPoint mousePos, bool& handled);
    void miKleurClick(QAction* sender);
    void AlwaysOnTop(bool checked);
    void miNavClick(bool checked);
    void KeuzeJClick();
    void miHelp1Click();
    void miInfoClick();
    void miAfdrukkenClick();
    void YearOverviewClick();
    void SyncClick();

    // Components, named as in the menus they make up: read-only access for the start-up, the
    // tests and the benchmarks; the window alone creates and wires them.
    QMenu* PopupMenu() const { return PopupMenu_; }
    QMenu* miBestandTop() const { return miBestandTop_; }
    QMenu* miBeeldTop() const { return miBeeldTop_; }
    QAction* miBladeren() const { return miBladeren_; }
    QAction* miOnTop() const { return miOnTop_; }
    QAction* yearOverviewItem() const { return yearOverviewItem_; }
    QAction* syncItem() const { return syncItem_; }
    SyncWindow* syncWindow() const { return syncWindow_; }
    QMenu* miHelpTop() const { return miHelpTop_; }
    QAction* miInhoud() const { return miInhoud_; }
    QAction* miOver() const { return miOver_; }
    QAction* miAltijd() const { return miAltijd_; }
    QAction* miNav() const { return miNav_; }
    QAction* miJaar() const { return miJaar_; }
    QAction* miHelp1() const { return miHelp1_; }
    QAction* miInfo() const { return miInfo_; }
    // The team filter, shown in both menus.
    QMenu* miBeeld() const { return miBeeld_; }
    QActionGroup* filterGroup() const { return filterGroup_; }
    QAction* miAlleKleuren() const { return miAlleKleuren_; }
    // In the order of Teams.
    const std::array<QAction*, Teams.size()>& miTeams() const { return miTeams_; }
    QAction* miRood() const { return miRood_; }
    QAction* miWit() const { return miWit_; }
    QAction* miGeel() const { return miGeel_; }
    QAction* miGroen() const { return miGroen_; }
    QAction* miBlauw() const { return miBlauw_; }

    QTimer* Clock() const { return Clock_; } // 700 ms, runs from creation
    const QImage& Logo() const { return Logo_; }

    // What the window shows, for tests and benchmarks.
    SheetView* sheetView() const { return sheetView_; }
    const QImage& sheetImage() const { return sheetView_->Image(); }
    int sheetRenderCount() const { return sheetView_->RenderCount(); }
    QRect lastPaintRect() const { return sheetView_->LastPaintRect(); }

    // A key event of the main window or the navigator. Only real presses and releases reach
    // the key handlers: the keyboard's own repeat is dropped, flagged or not.
    void KeyEvent(QObject* sender, QKeyEvent* event);

    // Called by the sheet view.
    void SchermPaint(QPaintEvent* event) override;
    void FormResize() override;
    void HandleWheel(QWheelEvent* event) override;
    // The day under the mouse in words: date, shifts with team names, label, entries.
    void SheetToolTip(QHelpEvent* event) override;
    std::optional<Month> ReaderMonth() const override;
    QString ReaderWords(Date date) override;
    Date ReaderDay() const override;
    // A double click on a day opens its day window.
    void SheetDoubleClick(QMouseEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void CreateMenus();
    void RenderSheet();
    // Draws the sheet unless the image already shows what the window would draw.
    void RenderIfStale();
    bool SheetCanShow() const;
    bool CurrentMonthShown() const;
    void UpdateMinimumSize();
    void KeepProportionAfterResize();
    void AnswerCompositorSize(const QSize& own, const QSize& offered);
    QMargins FrameMargins() const;
    void PlaceCentred();
    void LookForLateFrame();
    void KeyboardLeft();
    void DiaryChanged();
    void ShowDiaryProblemOnce();
    void FollowMenus();
    // Why "Altijd in beeld" cannot work here; empty where it can.
    static QString OnTopUnavailable();
    void MenuClosed();

    AppState& state_;
    const wd::TimeSource& time_;
    Dialogs& dialogs_;
    TBladerTool* navigator_ = nullptr;
    TPrnDlg* printDialog_ = nullptr;
    YearOverview* overview_ = nullptr; // made when first asked for
    SyncWindow* syncWindow_ = nullptr; // made when first asked for
    DiaryPart* diary_ = nullptr;
    QPointer<DayWindow> dayWindow_;
    bool diaryProblemShown_ = false;
    YearOverview* MakeYearOverview();
    void MakeDayWindow(Date date); // hidden, wired to the diary and the overview

    SheetView* sheetView_ = nullptr;

    QMenu* PopupMenu_ = nullptr;
    QMenu* miBestandTop_ = nullptr;
    QAction* miAfsluiten_ = nullptr;
    QAction* miPrint_ = nullptr;
    QAction* syncItem_ = nullptr;
    QMenu* miBeeldTop_ = nullptr;
    QAction* miBladeren_ = nullptr;
    QAction* miOnTop_ = nullptr;
    QAction* yearOverviewItem_ = nullptr; // after the filter submenu: an addition of this program
    QMenu* miHelpTop_ = nullptr;
    QAction* miInhoud_ = nullptr;
    QAction* miOver_ = nullptr;

    QAction* miAfdrukken_ = nullptr;
    QAction* miAltijd_ = nullptr;
    QAction* miNav_ = nullptr;
    QAction* miJaar_ = nullptr;
    QAction* miAfsluiten1_ = nullptr;
    QAction* miHelp1_ = nullptr;
    QAction* miInfo_ = nullptr;

    QMenu* miBeeld_ = nullptr;
    QActionGroup* filterGroup_ = nullptr;
    QAction* miAlleKleuren_ = nullptr;
    std::array<QAction*, Teams.size()> miTeams_{}; // in the order of Teams
    QAction* miRood_ = nullptr;
    QAction* miWit_ = nullptr;
    QAction* miGeel_ = nullptr;
    QAction* miGroen_ = nullptr;
    QAction* miBlauw_ = nullptr;

    QTimer* Clock_ = nullptr; // 700 ms, runs from creation
    QImage Logo_;             // 182 x 135, stretched over the bounds the sheet gives it
    bool firstShow_ = true;

    // The wheel's parts of a notch, until they make a step.
    WheelSteps wheelSteps_;

    // Keys pressed and not yet released: a press of one of them is the keyboard's repeat.
    QSet<int> keysDown_;

    // Where the window system offers no drag rectangle: the proportion after a resize settles.
    QTimer* settleTimer_ = nullptr;
    QSize adjustedFrom_;
    // Wayland: the compositor's sizes answered at once, and when the last answer went out.
    CompositorSizing compositorSizing_;
    QElapsedTimer answeredAt_;
    QRect settledFrame_;            // the outer rectangle before the resize that is settling
    std::optional<int> dragEdge_;   // the edge the mouse holds, seen at the first resize
    std::optional<QMargins> frame_; // the frame, asked of the window manager before mapping
    // A window manager that answers after the first show: its answer is looked for a while
    // and the window centred again with it.
    bool frameAsked_ = false;
    QTimer* frameLook_ = nullptr;
    int frameLooks_ = 0;
};

} // namespace wd
