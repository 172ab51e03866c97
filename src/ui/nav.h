#pragma once
// The navigator: a small tool window with four arrow buttons and a home button, and the
// step engine that the arrow keys and the mouse wheel of the main window use as well.
#include "step_engine.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

class QTimer;

namespace wd {

struct AppState;
class TimeSource;

// A 19 x 19 button that reports presses of every mouse button and keeps the
// left-button-down state the step engine reads.
class SpeedButton final : public QWidget {
    Q_OBJECT
public:
    enum class Glyph { Up, Left, Down, Right, Home };
    SpeedButton(Glyph glyph, const QString& toolTip, QWidget* parent);

    Glyph glyph() const { return glyph_; }
    // Set by a left press (also the second press of a double click, which QWidget passes on
    // as a press), cleared by the left release.
    bool leftDown() const { return leftDown_; }

signals:
    void mouseDown(Qt::MouseButton button);
    void mouseUp(Qt::MouseButton button);
    void clicked(); // left press and release on the button

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Glyph glyph_;
    QImage image_;
    bool leftDown_ = false;
};

// The 16 x 16 picture of a button: a small black-framed square, white inner edge at top and
// left, grey at right and bottom; a black triangle, or a white X on black for home. The rest
// is transparent.
QImage NavGlyph(SpeedButton::Glyph glyph);
// The glyph as a button with `palette` shows it: as drawn, or on a dark face in the palette's
// button text colour where the drawing is black.
QImage GlyphOnFace(const QImage& glyph, const QPalette& palette);

class TBladerTool final : public QWidget {
    Q_OBJECT
public:
    // Created hidden; lives as long as the main window, its parent.
    TBladerTool(AppState& state, const TimeSource& time, QWidget* parent);

    SpeedButton* UpBtn() const { return upBtn_; }
    SpeedButton* LeftBtn() const { return leftBtn_; }
    SpeedButton* DownBtn() const { return downBtn_; }
    SpeedButton* RightBtn() const { return rightBtn_; }
    SpeedButton* HomeBtn() const { return homeBtn_; }

    // The step engine and its timer (200 ms, 75 ms once the repeat has sped up).
    StepEngine& engine() const { return *engine_; }
    QTimer* Timer1() const { return engine_->Timer1(); }
    std::int32_t RepeatCount() const { return engine_->RepeatCount(); }
    void Timer1Timer() { engine_->Timer1Timer(); }
    void StartTimer() { engine_->StartTimer(); }
    void ReStartTimer() { engine_->ReStartTimer(); }

    void BtnMouseDown(QObject* sender, Qt::MouseButton button);
    void BtnMouseUp(QObject* sender, Qt::MouseButton button);
    // Back to the current month.
    void HomeBtnClick(QObject* sender);

    void FormCreate();
    void FormActivate();
    void FormDeactivate();
    void FormClose();

    // How long the mouse rests on a button before its tooltip shows: 100 ms while the
    // navigator is active, 500 ms otherwise.
    static int ToolTipDelay();

signals:
    // The view moved (a step or "vandaag"): the main window repaints at once.
    void viewChanged();
    // The navigator closed: the main window takes the check marks off its "Bladeren" items.
    void closed();
    // Every key pressed or released here is the main window's.
    void keyEvent(QObject* sender, QKeyEvent* event);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    AppState& state_;
    const TimeSource& time_;
    SpeedButton* upBtn_ = nullptr;
    SpeedButton* leftBtn_ = nullptr;
    SpeedButton* downBtn_ = nullptr;
    SpeedButton* rightBtn_ = nullptr;
    StepEngine* engine_ = nullptr;
    SpeedButton* homeBtn_ = nullptr;
};

} // namespace wd
