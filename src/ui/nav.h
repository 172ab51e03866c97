#pragma once
// The navigator: a small tool window with four arrow buttons and a home button, and the
// step engine that the arrow keys and the mouse wheel of the main window use as well.
#include <QImage>
#include <QWidget>

#include <cstdint>

class QTimer;

namespace wd {

class TScherm;
struct AppState;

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

class TBladerTool final : public QWidget {
    Q_OBJECT
public:
    // Created hidden; lives as long as the main window.
    explicit TBladerTool(TScherm& scherm);

    SpeedButton* UpBtn = nullptr;
    SpeedButton* LeftBtn = nullptr;
    SpeedButton* DownBtn = nullptr;
    SpeedButton* RightBtn = nullptr;
    QTimer* Timer1 = nullptr; // 200 ms, 75 ms once the repeat has sped up
    SpeedButton* HomeBtn = nullptr;

    // Steps since the timer was last reset.
    std::int32_t RepeatCount = 0;

    // The step routine: applies the flags, repaints the main window at once, counts.
    void Timer1Timer();
    // One step at once, then the timer at its current interval.
    void StartTimer();
    // Stops the repeat and resets its pace.
    void ReStartTimer();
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TScherm& scherm_;
    AppState& state_;
};

} // namespace wd
