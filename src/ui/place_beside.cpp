#include "place_beside.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace wd {

void PlaceBeside(QWidget& window, const QWidget& calendar)
{
    if (!calendar.isVisible())
        return;
    const QScreen* s = calendar.screen();
    if (!s)
        return;
    const QRect room = s->availableGeometry();
    const QRect outer = calendar.frameGeometry();
    // The frame the window manager puts round a window, as it put it round the calendar.
    const int frameWidth = outer.width() - calendar.width();
    const int frameHeight = outer.height() - calendar.height();
    const int rightRoom = room.right() - outer.right();
    const int leftRoom = outer.left() - room.left();
    const bool right = rightRoom >= window.width() + frameWidth || rightRoom >= leftRoom;
    const int side = right ? rightRoom : leftRoom;
    const int minimum = std::max(window.minimumSizeHint().width(), window.minimumWidth());
    if (side < window.width() + frameWidth && side >= minimum + frameWidth)
        window.resize(side - frameWidth, window.height());
    const int width = window.width() + frameWidth;
    int x = right ? outer.right() + 1 : outer.left() - width;
    x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - width));
    const int y
        = std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - window.height() - frameHeight));
    window.move(x, y); // the frame's top-left, as a move before the first show means
}

} // namespace wd
