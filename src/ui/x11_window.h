#pragma once
// What the windows need of an X server beyond Qt: the keyboard's repeat without false
// releases, the frame the window manager will draw, the mouse buttons, and a really empty
// title. On any other platform,
// or when the server says no, every call does nothing and says so.
#include <QMargins>

#include <optional>

class QWindow;

namespace wd::x11 {

// True when the program talks to an X server.
bool Available();

// Asks the server to repeat a held key with presses only, without the release it otherwise
// sends before each repeat (XKB "detectable auto-repeat"); that release cannot be told from
// a real one once the program falls behind. Returns whether the server agreed.
bool UseDetectableAutoRepeat();

// Asks the window manager, before `window` is mapped, what frame it will put round it
// (_NET_REQUEST_FRAME_EXTENTS), without waiting for the answer. Asks only a window manager that
// lists the request as supported; returns whether it asked.
bool RequestFrameExtents(QWindow* window);

// The frame the window manager puts, or said it will put, round `window` (left, top, right,
// bottom), as far as it has told so far; one look, no waiting.
std::optional<QMargins> FrameExtents(QWindow* window);

// Whether a mouse button is held down now, wherever the pointer is.
bool MouseButtonDown();

// Whether the window manager can keep a window above the others (lists _NET_WM_STATE_ABOVE);
// nothing when there is no X server or no window manager to ask.
std::optional<bool> ManagerKeepsOnTop();

// Gives `window` an empty title: for an empty one Qt sets the application's name.
void SetEmptyTitle(QWindow* window);

} // namespace wd::x11
