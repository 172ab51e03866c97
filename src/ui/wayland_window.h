#pragma once
// What the windows need of a Wayland compositor beyond what Qt 6.4 offers: coming to the front
// in the name of another start of the program (xdg_activation_v1). On any other platform, or
// when the compositor offers no activation, every call does nothing and says so.
#include <QByteArray>

class QWindow;

namespace wd::wayland {

// True when the program runs natively on Wayland (not through XWayland).
bool Available();

// Asks the compositor to activate `window` with `token`, one a launcher gave to another start
// of this program. Without a token it asks for one itself, in the window's own name: a compositor
// that lets only the active window hand out activation (KWin, mutter) then decides, and may merely
// mark the window as wanting attention. Returns whether the request went out.
bool Activate(QWindow* window, const QByteArray& token);

// A token with which another program may come to the front in `window`'s name, as a launcher
// hands out after the user's click or key in it (the last input Qt saw goes with the request);
// empty when the compositor gives none.
QByteArray RequestToken(QWindow* window);

} // namespace wd::wayland
