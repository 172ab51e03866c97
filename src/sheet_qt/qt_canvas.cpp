// The sheet's canvas on a QPainter, with GDI's conventions for rectangles, lines and text placement.
#include "qt_canvas.h"
#include "qt_text/qt_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wd {

namespace {

// Qt's raster engine caches glyphs only below this pixel size; larger text is filled as paths
// on every draw, which is slow. Such text is drawn once into an image and reused.
constexpr int kLargeTextPixels = 64;
constexpr int kTextCacheEntries = 256;
constexpr qsizetype kTextCacheBytes = 48 << 20; // a 4K sheet needs about a tenth of this

struct CachedText {
    QImage image;
    QPoint origin; // the baseline's left end within the image
};

// Shared by all raster canvases: a window paint makes a new canvas each time.
struct TextCacheStore {
    QHash<QString, CachedText> entries;
    qsizetype bytes = 0;
};

TextCacheStore& TextCache()
{
    static TextCacheStore cache;
    return cache;
}

QMutex& TextCacheMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

QColor ToQColor(Colour c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

Font ToFont(const QFont& q, int pixelsPerInch)
{
    Font f;
    f.Name = q.family().toStdString();
    f.Size = q.pointSize() > 0 ? q.pointSize() : WindowFont().Size;
    f.Bold = q.bold();
    f.Italic = q.italic();
    f.Underline = q.underline();
    f.StrikeOut = q.strikeOut();
    f.PixelsPerInch = pixelsPerInch;
    return f;
}

QFont ToQFont(const Font& font)
{
    QFont f;
    // Arial is not on every system; Liberation Sans has the same metrics.
    QStringList families{QString::fromStdString(font.Name)};
    if (font.Name == kWindowFace)
        families << QStringLiteral("Liberation Sans") << QStringLiteral("Arimo");
    f.setFamilies(families);
    f.setPointSize(std::max(1, font.Size));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.StrikeOut);
    return f;
}

struct QtCanvas::FontEntry {
    Font key;
    int dpi;
    QFont qfont;
    QFontMetrics metrics;
};

void SetScreenResolution(QImage& image)
{
    const int dotsPerMetre = int(std::lround(kScreenDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
}

QtCanvas::QtCanvas(QPainter& painter) : painter_(painter)
{
    QPaintDevice* device = painter_.device();
    font.PixelsPerInch = device ? device->logicalDpiY() : kScreenDpi;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    const QPaintEngine* engine = painter_.paintEngine();
    raster_ = engine && engine->type() == QPaintEngine::Raster && device && device->devicePixelRatioF() == 1.0;
}

QtCanvas::~QtCanvas() = default;

const QtCanvas::FontEntry& QtCanvas::Resolve()
{
    for (const auto& e : fonts_)
        if (e->key == font && e->dpi == font.PixelsPerInch)
            return *e;
    QFont f = ToQFont(font);
    // Points to device pixels as GDI does (MulDiv rounds halves up).
    f.setPixelSize(std::max(1, (font.Size * font.PixelsPerInch + 36) / 72));
    f.setHintingPreference(QFont::PreferDefaultHinting);
    QFontMetrics m(f, painter_.device());
    if (fonts_.size() >= 16)
        fonts_.erase(fonts_.begin());
    fonts_.push_back(std::make_unique<FontEntry>(FontEntry{font, font.PixelsPerInch, f, m}));
    return *fonts_.back();
}

int QtCanvas::BaselineY(const FontEntry& fe, int y) const
{
    switch (textAlign) {
    case TextAlign::BaselineLeft: return y;
    case TextAlign::TopLeft: return y + fe.metrics.ascent();
    case TextAlign::BottomLeft: return y - fe.metrics.descent();
    }
    return y;
}

void QtCanvas::DrawText(const FontEntry& fe, int x, int baseline, const QString& text)
{
    if (text.isEmpty())
        return;
    const QColor colour = ToQColor(font.Colour);
    const QTransform::TransformationType tx = painter_.worldTransform().type();
    if (raster_ && fe.qfont.pixelSize() >= kLargeTextPixels && tx <= QTransform::TxTranslate) {
        const bool antialiased = painter_.testRenderHint(QPainter::TextAntialiasing);
        const QString key = fe.qfont.key() + QLatin1Char('|') + QString::number(colour.rgb(), 16)
            + (antialiased ? QLatin1String("|a|") : QLatin1String("|-|")) + text;
        CachedText found;
        {
            // Images may be painted from any thread; the cache is the only shared thing.
            QMutexLocker lock(&TextCacheMutex());
            TextCacheStore& cache = TextCache();
            if (auto it = cache.entries.constFind(key); it != cache.entries.constEnd())
                found = *it; // implicitly shared: no pixels are copied
        }
        if (found.image.isNull()) {
            // The ink's bounds with a margin for the antialiased edge.
            const int pad = 2 + fe.qfont.pixelSize() / 16;
            const QRect ink = fe.metrics.boundingRect(text).adjusted(-pad, -pad, pad, pad);
            found.image = QImage(ink.size(), QImage::Format_ARGB32_Premultiplied);
            found.image.fill(Qt::transparent);
            found.origin = -ink.topLeft();
            {
                QPainter p(&found.image);
                p.setRenderHint(QPainter::TextAntialiasing, antialiased);
                p.setFont(fe.qfont);
                p.setPen(colour);
                p.drawText(found.origin, text);
            }
            QMutexLocker lock(&TextCacheMutex());
            TextCacheStore& cache = TextCache();
            if (cache.entries.size() >= kTextCacheEntries
                || cache.bytes + found.image.sizeInBytes() > kTextCacheBytes) {
                cache.entries.clear();
                cache.bytes = 0;
            }
            cache.bytes += found.image.sizeInBytes();
            cache.entries.insert(key, found);
        }
        painter_.drawImage(QPoint(x - found.origin.x(), baseline - found.origin.y()), found.image);
        return;
    }
    painter_.setFont(fe.qfont);
    painter_.setPen(colour);
    painter_.drawText(QPoint(x, baseline), text);
}

void QtCanvas::TextOut(int x, int y, std::string_view utf8)
{
    const FontEntry& fe = Resolve();
    const QString text = ToQString(utf8);
    const int baseline = BaselineY(fe, y);
    if (brush.Style == BrushStyle::Solid) {
        // GDI's opaque background: the whole text cell in the brush colour.
        const int top = baseline - fe.metrics.ascent();
        painter_.fillRect(QRect(x, top, fe.metrics.horizontalAdvance(text), fe.metrics.ascent() + fe.metrics.descent()),
                          ToQColor(brush.Colour));
    }
    DrawText(fe, x, baseline, text);
}

void QtCanvas::TextRect(const Rect& r, int x, int y, std::string_view utf8)
{
    const FontEntry& fe = Resolve();
    const QRect box(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    if (box.isEmpty())
        return;
    if (brush.Style == BrushStyle::Solid)
        painter_.fillRect(box, ToQColor(brush.Colour));
    painter_.save();
    painter_.setClipRect(box, Qt::IntersectClip);
    DrawText(fe, x, BaselineY(fe, y), ToQString(utf8));
    painter_.restore();
}

int QtCanvas::TextWidth(std::string_view utf8)
{
    return Resolve().metrics.horizontalAdvance(ToQString(utf8));
}

int QtCanvas::TextHeight(std::string_view)
{
    const FontEntry& fe = Resolve();
    return fe.metrics.ascent() + fe.metrics.descent();
}

void QtCanvas::Rectangle(const Rect& r)
{
    const int w = r.Right - r.Left;
    const int h = r.Bottom - r.Top;
    if (w <= 0 || h <= 0)
        return;
    if (brush.Style == BrushStyle::Solid)
        painter_.fillRect(QRect(r.Left, r.Top, w, h), ToQColor(brush.Colour));
    // The outline lies inside the bounds, as thick as the pen.
    const int p = std::clamp(std::max(1, pen.Width), 1, std::min(w, h));
    const QColor c = ToQColor(pen.Colour);
    painter_.fillRect(QRect(r.Left, r.Top, w, p), c);
    painter_.fillRect(QRect(r.Left, r.Bottom - p, w, p), c);
    painter_.fillRect(QRect(r.Left, r.Top, p, h), c);
    painter_.fillRect(QRect(r.Right - p, r.Top, p, h), c);
}

void QtCanvas::FillRect(const Rect& r)
{
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    painter_.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), ToQColor(brush.Colour));
}

void QtCanvas::Line(int x1, int y1, int x2, int y2)
{
    const int width = std::max(1, pen.Width);
    const QColor c = ToQColor(pen.Colour);
    // Straight lines as filled strips: exact pixels, end point excluded, pen centred on the line.
    if (y1 == y2) {
        if (x1 == x2)
            return;
        const int left = x1 < x2 ? x1 : x2 + 1;
        const int right = x1 < x2 ? x2 : x1 + 1;
        painter_.fillRect(QRect(left, y1 - width / 2, right - left, width), c);
        return;
    }
    if (x1 == x2) {
        const int top = y1 < y2 ? y1 : y2 + 1;
        const int bottom = y1 < y2 ? y2 : y1 + 1;
        painter_.fillRect(QRect(x1 - width / 2, top, width, bottom - top), c);
        return;
    }
    QPen qpen(c);
    qpen.setWidth(width);
    qpen.setCapStyle(Qt::FlatCap);
    painter_.setPen(qpen);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawLine(x1, y1, x2, y2);
}

} // namespace wd
