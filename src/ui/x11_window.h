#pragma once
// What the windows need of an X server beyond Qt: the keyboard's repeat without false
// releases, the frame the window manager will draw, the mouse buttons, and a really empty
// title. On any other platform,
// or when the server says no, every call does nothing and says so.
#include <QMargins>

#include <chrono>
#include <optional>

class QWindow;

namespace wd::x11 {

// True when the program talks to an X server.
bool Available();

// Asks the server to repeat a held key with presses only, without the release it otherwise
// sends before each repeat (XKB "detectable auto-repeat"); that release cannot be told from
// a real one once the program falls behind. Returns whether the server agreed.
bool UseDetectableAutoRepeat();

// The frame the window manager puts round `window` (left, top, right, bottom). Before the
// window is mapped it asks the window manager (_NET_REQUEST_FRAME_EXTENTS) and waits at
// most `wait` for the answer; nothing when there is no window manager to answer.
std::optional<QMargins> FrameExtents(QWindow* window, std::chrono::milliseconds wait);

// Whether a mouse button is held down now, wherever the pointer is.
bool MouseButtonDown();

// Gives `window` an empty title: for an empty one Qt sets the application's name.
void SetEmptyTitle(QWindow* window);

} // namespace wd::x11
