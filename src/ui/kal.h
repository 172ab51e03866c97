#pragma once
// The main window: one month of the rota filling the client area, the menus and keys that
// move it, the clock that blinks today's frame and follows the date.
#include "dialogs.h"
#include "logic/app_state.h"
#include "sheet_view.h"
#include "time_source.h"

#include <QImage>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QSet>

#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QHelpEvent;
class QKeyEvent;
class QMenu;
class QPrinter;
class QTimer;

namespace wd {

class TBladerTool;
class TPrnDlg;
class TJaarOverzicht;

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
    void setPrintDialog(TPrnDlg* dialog) { printDialog_ = dialog; }
    TPrnDlg* printDialog() const { return printDialog_; }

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
    void miJaaroverzichtClick();

    // Components, named as in the menus they make up.
    QMenu* PopupMenu = nullptr;
    QMenu* miBestandTop = nullptr;
    QAction* miAfsluiten = nullptr;
    QAction* miPrint = nullptr;
    QMenu* miBeeldTop = nullptr;
    QAction* miBladeren = nullptr;
    QAction* miOnTop = nullptr;
    QAction* miJaaroverzicht = nullptr; // after the filter submenu: an addition of this program
    QMenu* miHelpTop = nullptr;
    QAction* miInhoud = nullptr;
    QAction* miOver = nullptr;

    QAction* miAfdrukken = nullptr;
    QAction* miAltijd = nullptr;
    QAction* miNav = nullptr;
    QAction* miJaar = nullptr;
    QAction* miAfsluiten1 = nullptr;
    QAction* miHelp1 = nullptr;
    QAction* miInfo = nullptr;

    // The team filter, shown in both menus.
    QMenu* miBeeld = nullptr;
    QActionGroup* filterGroup = nullptr;
    QAction* miAlleKleuren = nullptr;
    QAction* miRood = nullptr;
    QAction* miWit = nullptr;
    QAction* miGeel = nullptr;
    QAction* miGroen = nullptr;
    QAction* miBlauw = nullptr;

    QTimer* Clock = nullptr; // 700 ms, runs from creation
    QImage Logo;             // 182 x 135, stretched over the bounds the sheet gives it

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
    // The day under the mouse in words: date, shifts with team names, label.
    void SheetToolTip(QHelpEvent* event) override;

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
    bool SheetCanShow() const;
    bool CurrentMonthShown() const;
    void UpdateMinimumSize();
    void KeepProportionAfterResize();
    QMargins FrameMargins() const;
    void KeyboardLeft();

    AppState& state_;
    const wd::TimeSource& time_;
    Dialogs& dialogs_;
    TBladerTool* navigator_ = nullptr;
    TPrnDlg* printDialog_ = nullptr;
    TJaarOverzicht* overview_ = nullptr;   // made when first asked for
    std::unique_ptr<QPrinter> ownPrinter_; // without a print dialog (tests)

    SheetView* sheetView_ = nullptr;
    bool firstShow_ = true;

    // Keys pressed and not yet released: a press of one of them is the keyboard's repeat.
    QSet<int> keysDown_;

    // Where the window system offers no drag rectangle: the proportion after a resize settles.
    QTimer* settleTimer_ = nullptr;
    QSize adjustedFrom_;
    QRect settledFrame_;            // the outer rectangle before the resize that is settling
    std::optional<int> dragEdge_;   // the edge the mouse holds, seen at the first resize
    std::optional<QMargins> frame_; // the frame, asked of the window manager before mapping
};

} // namespace wd
