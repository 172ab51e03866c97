#include "nav.h"

#include "time_source.h"
#include "wayland_window.h"
#include "window_rules/app_state.h"
#include "window_rules/kal_logic.h"
#include "x11_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace wd {

namespace {

constexpr int kButtonSize = 19;
// The right and lower buttons start at 40 and end at 40 + 19 = 59, which leaves one free pixel
// inside 60.
constexpr int kClientSize = 60;

// In milliseconds and shared by the whole process; it starts at the value for an inactive
// navigator.
int g_toolTipDelay = 500;

// Qt asks the widget's style how long the mouse must rest before a tooltip shows.
class ToolTipDelayStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Asked anew at each query, so a change of activation takes effect without setting the
        // style again.
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return TBladerTool::ToolTipDelay();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QImage NavGlyph(SpeedButton::Glyph glyph)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb grey = qRgb(128, 128, 128);
    // Both end points are drawn, here and in vline.
    auto hline = [&](int x1, int x2, int y, QRgb c) {
        for (int x = x1; x <= x2; ++x)
            img.setPixel(x, y, c);
    };
    auto vline = [&](int x, int y1, int y2, QRgb c) {
        for (int y = y1; y <= y2; ++y)
            img.setPixel(x, y, c);
    };
    // The square: black frame from 2 to 13.
    hline(2, 13, 2, black);
    hline(2, 13, 13, black);
    vline(2, 2, 13, black);
    vline(13, 2, 13, black);
    if (glyph == SpeedButton::Glyph::Home) {
        for (int y = 3; y <= 12; ++y)
            hline(3, 12, y, black);
        // A white X, two pixels wide.
        for (int i = 0; i < 6; ++i) {
            // The diagonals run from (5,5) to (10,10) and from (5,10) to (10,5).
            img.setPixel(5 + i, 5 + i, white);
            img.setPixel(5 + i, 10 - i, white);
            // The second pixel sits one column to the right; at i = 5 it would land in column 11,
            // outside the X, so it is left out.
            if (i < 5) {
                img.setPixel(6 + i, 5 + i, white);
                img.setPixel(6 + i, 10 - i, white);
            }
        }
        return img;
    }
    // White inner edge at top and left, grey at right and bottom.
    hline(3, 12, 3, white);
    vline(3, 3, 12, white);
    // Starts at 4, as does the right edge below, so the white corners at (3,12) and (12,3)
    // survive.
    hline(4, 12, 12, grey);
    vline(12, 4, 12, grey);
    // A black triangle, four rows deep, in the middle of the square.
    for (int k = 0; k < 4; ++k) {
        // Each pass draws one line, two pixels longer than the last. For Up, k = 0 covers x 7 to 8
        // at y 6 and k = 3 covers x 4 to 11 at y 9; Down puts the same lines at y 9 up to y 6.
        switch (glyph) {
        case SpeedButton::Glyph::Up: hline(7 - k, 8 + k, 6 + k, black); break;
        case SpeedButton::Glyph::Down: hline(7 - k, 8 + k, 9 - k, black); break;
        case SpeedButton::Glyph::Left: vline(6 + k, 7 - k, 8 + k, black); break;
        case SpeedButton::Glyph::Right: vline(9 - k, 7 - k, 8 + k, black); break;
        // Home has returned above; the case only completes the switch.
        case SpeedButton::Glyph::Home: break;
        }
    }
    return img;
}

SpeedButton::SpeedButton(Glyph glyph, const QString& toolTip, QWidget* parent)
    : QWidget(parent), glyph_(glyph), image_(NavGlyph(glyph))
{
    setFixedSize(kButtonSize, kButtonSize);
    setCursor(Qt::PointingHandCursor);
    setToolTip(toolTip);
    // A click must not take the keyboard focus, or keys would stop reaching the navigator's own
    // handlers.
    setFocusPolicy(Qt::NoFocus);
}

namespace {

// Relative luminance and contrast ratio as the WCAG define them.
double Luminance(QColor c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(QColor a, QColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Graphics a user must make out need 3:1 against what is behind them.
constexpr double kLeastContrast = 3.0;

} // namespace

QImage GlyphOnFace(const QImage& glyph, const QPalette& palette)
{
    // On a dark button face (a dark theme) the black of an arrow and its square would vanish
    // into the face that shows through them: they take the theme's button text colour instead.
    // On a light face the glyph is drawn exactly as designed.
    const QColor face = palette.color(QPalette::Button);
    const QColor text = palette.color(QPalette::ButtonText);
    if (Contrast(Qt::black, face) >= kLeastContrast || Contrast(text, face) <= Contrast(Qt::black, face))
        return glyph;
    QImage out = glyph;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixel(x, y) == qRgb(0, 0, 0))
                out.setPixel(x, y, text.rgb());
    return out;
}

void SpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    qDrawWinButton(&p, rect(), palette(), leftDown_, &palette().brush(QPalette::Button));
    const int offset = (width() - image_.width()) / 2 + (leftDown_ ? 1 : 0);
    // The home button's white X on its own black square reads on any face.
    p.drawImage(QPoint(offset, offset), glyph_ == Glyph::Home ? image_ : GlyphOnFace(image_, palette()));
}

void SpeedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Set before mouseDown goes out, because the navigator reads leftDown() while handling
        // that signal.
        leftDown_ = true;
        update();
    }
    emit mouseDown(event->button());
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The press grabbed the mouse, so a release away from the button still arrives here.
    bool click = false;
    if (event->button() == Qt::LeftButton) {
        // A click needs both the press and the release on this button; the old state has to be
        // read before the next line clears it.
        click = leftDown_ && rect().contains(event->position().toPoint());
        leftDown_ = false;
        update();
    }
    // mouseUp goes out for every mouse button and ahead of clicked.
    emit mouseUp(event->button());
    if (click)
        emit clicked();
}

namespace {

// A Wayland compositor places every window of its own accord except a popup, which stands where
// its program puts it relative to the program's own window. There the navigator is a popup that
// takes no pointer grab, so it can sit on the sheet's corner; it then has no caption and goes
// with the calendar when that moves.
Qt::WindowFlags NavigatorFlags()
{
    if (wayland::Available())
        return Qt::ToolTip | Qt::FramelessWindowHint;
    return Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint;
}

} // namespace

TBladerTool::TBladerTool(AppState& state, const TimeSource& time, QWidget* parent)
    : QWidget(parent, NavigatorFlags()), state_(state), time_(time)
{
    // The buttons' tooltips show also while another window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* tipStyle = new ToolTipDelayStyle;
    tipStyle->setParent(this);
    auto button = [this, tipStyle](SpeedButton::Glyph glyph, const QString& tip, int left, int top) {
        auto* b = new SpeedButton(glyph, tip, this);
        b->setStyle(tipStyle);
        b->move(left, top);
        return b;
    };
    upBtn_ = button(SpeedButton::Glyph::Up, QStringLiteral("volgende maand"), 21, 2);
    leftBtn_ = button(SpeedButton::Glyph::Left, QStringLiteral("vorig jaar"), 1, 21);
    downBtn_ = button(SpeedButton::Glyph::Down, QStringLiteral("vorige maand"), 21, 40);
    rightBtn_ = button(SpeedButton::Glyph::Right, QStringLiteral("volgend jaar"), 40, 21);
    engine_ = new StepEngine(state, this);
    connect(engine_, &StepEngine::stepped, this, &TBladerTool::viewChanged);
    homeBtn_ = button(SpeedButton::Glyph::Home, QStringLiteral("vandaag"), 21, 21);

    for (SpeedButton* b : {upBtn_, leftBtn_, downBtn_, rightBtn_}) {
        connect(b, &SpeedButton::mouseDown, this, [this, b](Qt::MouseButton m) { BtnMouseDown(b, m); });
        connect(b, &SpeedButton::mouseUp, this, [this, b](Qt::MouseButton m) { BtnMouseUp(b, m); });
    }
    connect(homeBtn_, &SpeedButton::clicked, this, [this] { HomeBtnClick(homeBtn_); });

    FormCreate();
}

void TBladerTool::FormCreate()
{
    setFixedSize(kClientSize, kClientSize);
    setWindowTitle(QString());
}

int TBladerTool::ToolTipDelay()
{
    return g_toolTipDelay;
}

void TBladerTool::FormActivate()
{
    g_toolTipDelay = 100;
}

void TBladerTool::FormDeactivate()
{
    g_toolTipDelay = 500;
}

void TBladerTool::changeEvent(QEvent* event)
{
    // Qt reports gain and loss of activation with the same event, so the current state decides
    // which handler runs.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
    QWidget::changeEvent(event);
}

void TBladerTool::BtnMouseDown(QObject*, Qt::MouseButton)
{
    // Only a button held with the left mouse button steps; any other press clears all four.
    state_.flags.MonthBack = downBtn_->leftDown();
    state_.flags.MonthForward = upBtn_->leftDown();
    state_.flags.YearBack = leftBtn_->leftDown();
    state_.flags.YearForward = rightBtn_->leftDown();
    StartTimer();
}

void TBladerTool::BtnMouseUp(QObject*, Qt::MouseButton)
{
    // Stops the repeat whichever mouse button was released; the flags keep their values.
    ReStartTimer();
}

void TBladerTool::HomeBtnClick(QObject*)
{
    // The print job owns the view while it runs, so the click is dropped, not postponed.
    if (state_.PrintJobInProgress)
        return;
    // A repaint is asked for only when ShowMonthOf reports a change.
    if (ShowMonthOf(state_.view, time_.Today()))
        emit viewChanged();
}

void TBladerTool::FormClose()
{
    emit closed();
}

void TBladerTool::closeEvent(QCloseEvent* event)
{
    // Listeners hear of the close while the window is still visible, since Qt hides it after this
    // handler.
    FormClose();
    event->accept(); // hidden, not destroyed: it can be shown again
}

void TBladerTool::keyPressEvent(QKeyEvent* event)
{
    // The base handler is not called; the navigator goes along as sender so that the receiver can
    // tell where the key came from.
    emit keyEvent(this, event);
}

void TBladerTool::keyReleaseEvent(QKeyEvent* event)
{
    emit keyEvent(this, event);
}

void TBladerTool::showEvent(QShowEvent* event)
{
    // By the time of a show event the native window exists, so windowHandle() can be used below;
    // in the constructor it need not.
    QWidget::showEvent(event);
    // Qt puts the application's name in place of an empty caption.
    x11::SetEmptyTitle(windowHandle());
}

} // namespace wd
