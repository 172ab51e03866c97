#include "sheet_view.h"

#include "sheet_accessible.h"

#include "sheet_qt/qt_canvas.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace wd {

SheetView::SheetView(SheetViewHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    InstallSheetAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The keyboard's place in the window: keys go on to the window, and a screen reader finds the
    // month here.
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void SheetView::Render(const Drawing& draw)
{
    const QSize logical = size();
    if (logical.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr)));
    if (cache_.size() != pixels || cache_.devicePixelRatioF() != dpr) {
        cache_ = QImage(pixels, QImage::Format_RGB32);
        cache_.setDevicePixelRatio(dpr);
        SetScreenResolution(cache_);
    }
    cache_.fill(Qt::white);
    {
        QPainter painter(&cache_);
        QtCanvas canvas(painter);
        draw(canvas, painter, logical);
        framePenWidth_ = canvas.pen.Width;
    }
    dirty_ = false;
    frameDrawn_ = false; // the new sheet has no frame until the next tick
    ++renderCount_;
    if (const auto month = host_.ReaderMonth(); month != toldMonth_) {
        toldMonth_ = month;
        SheetMonthChanged(this);
    }
}

void SheetView::Paint(QPaintEvent* event, const Rect& frame, bool blinkOn)
{
    QPainter painter(this);
    if (cache_.isNull())
        painter.fillRect(event->rect(), Qt::white);
    else
        painter.drawImage(QPoint(0, 0), cache_);
    // An empty frame is skipped. In the off phase the outline is drawn in white, over whatever the
    // sheet has there.
    if (frameDrawn_ && frame.Right > frame.Left && frame.Bottom > frame.Top) {
        QtCanvas canvas(painter);
        canvas.pen.Colour = blinkOn ? clBlue : clWhite;
        canvas.pen.Width = framePenWidth_;
        canvas.brush.Style = BrushStyle::Clear;
        canvas.Rectangle(frame);
    }
    lastPaintRect_ = event->rect();
}

void SheetView::RepaintFrame(const Rect& f)
{
    // With a pen of 1 the margin is 2, so a frame from 10 to 50 repaints 8 to 52.
    const int m = framePenWidth_ + 1;
    repaint(QRect(QPoint(f.Left, f.Top), QPoint(f.Right, f.Bottom)).adjusted(-m, -m, m, m));
}

void SheetView::paintEvent(QPaintEvent* event)
{
    host_.SchermPaint(event);
}

void SheetView::resizeEvent(QResizeEvent*)
{
    host_.FormResize();
}

bool SheetView::focusNextPrevChild(bool)
{
    // Tab is a key like any other for the window: the focus stays on the sheet.
    return false;
}

void SheetView::wheelEvent(QWheelEvent* event)
{
    // Handled here once; passing it on would step a second time in the main window.
    host_.HandleWheel(event);
    event->accept();
}

void SheetView::mouseDoubleClickEvent(QMouseEvent* event)
{
    host_.SheetDoubleClick(event);
}

bool SheetView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        host_.SheetToolTip(static_cast<QHelpEvent*>(event));
        // Reported as handled, so QWidget does not show a tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}

} // namespace wd
