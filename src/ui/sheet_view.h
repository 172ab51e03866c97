#pragma once
// The main window's client area: it shows the month sheet from an image kept between paints,
// so a paint, a tooltip or a tick of the clock never draws the whole sheet again.
#include "rules/date.h"
#include "sheet/canvas.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QHelpEvent;
class QMouseEvent;
class QPainter;

namespace wd {

class QtCanvas;

// What the view passes on to the window that shows it.
class SheetViewHost {
public:
    virtual void SchermPaint(QPaintEvent* event) = 0;
    virtual void FormResize() = 0;
    virtual void HandleWheel(QWheelEvent* event) = 0;
    virtual void SheetToolTip(QHelpEvent* event) = 0;
    virtual void SheetDoubleClick(QMouseEvent* event) = 0;
    // For a screen reader: the month the sheet shows (none while it shows none), what the
    // window says about a day (the words of its tooltip), and the day Enter opens.
    struct Month {
        int year;
        unsigned month;
        friend bool operator==(const Month&, const Month&) = default;
    };
    virtual std::optional<Month> ReaderMonth() const = 0;
    virtual QString ReaderWords(Date date) = 0;
    virtual Date ReaderDay() const = 0;

protected:
    ~SheetViewHost() = default;
};

class SheetView final : public QWidget {
public:
    SheetView(SheetViewHost& host, QWidget* parent);

    // Draws a new sheet into the image at the view's size on a 96 dpi surface: draw gets a
    // white canvas, its painter (for the logo) and the size in device-independent pixels. The
    // pen the drawing leaves is the pen of today's frame.
    using Drawing = std::function<void(QtCanvas& canvas, QPainter& painter, QSize size)>;
    void Render(const Drawing& draw);
    // The image no longer shows what the window would draw; the next paint renders first.
    void Invalidate() { dirty_ = true; }
    bool Dirty() const { return dirty_; }

    // Copies the image into the painted area and, once the clock has drawn it since the last
    // sheet, today's frame over it in the colour of the blink phase.
    void Paint(QPaintEvent* event, const Rect& todayFrame, bool blinkOn);
    // The clock has drawn today's frame: from now on paints carry it, until the next sheet.
    void ShowFrame() { frameDrawn_ = true; }
    // Paints the frame's area now, grown by the frame's pen.
    void RepaintFrame(const Rect& todayFrame);

    SheetViewHost& host() const { return host_; }

    // What the view shows, for tests and benchmarks.
    const QImage& Image() const { return cache_; }
    int RenderCount() const { return renderCount_; }
    QRect LastPaintRect() const { return lastPaintRect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    SheetViewHost& host_;
    QImage cache_; // the rendered sheet the paint event copies
    bool dirty_ = true;
    int framePenWidth_ = 1;   // the pen the last sheet left, for today's frame
    bool frameDrawn_ = false; // the clock has drawn today's frame since the last sheet
    int renderCount_ = 0;
    QRect lastPaintRect_;
    std::optional<SheetViewHost::Month> toldMonth_; // the month a screen reader was last told of
};

} // namespace wd
