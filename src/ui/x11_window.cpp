#include "x11_window.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef WD_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
// The XKB header names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#endif

namespace wd::x11 {

#ifdef WD_HAVE_XCB

namespace {

// XCB allocates replies with malloc and leaves them to the caller, so they must go back through
// free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// The connection stays Qt's: use it, but never disconnect it. Null before the application object
// exists or when Qt runs on another platform.
xcb_connection_t* Connection()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

// Waits for the server's answer. The 0 has the server create an unknown name, so XCB_ATOM_NONE
// comes back only when the request fails.
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The root of the first screen the server lists.
xcb_window_t Root(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The four cardinals of _NET_FRAME_EXTENTS, when the window has them.
std::optional<QMargins> ReadExtents(xcb_connection_t* c, xcb_window_t w, xcb_atom_t atom)
{
    const Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // A missing property answers with format 0, and one of another type with no value; both end
    // here. Four 32-bit values make 16 bytes.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The property's order is left, right, top, bottom, while QMargins takes left, top, right,
    // bottom: 4, 5, 30, 6 becomes QMargins(4, 30, 5, 6).
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// The window a check property names, when it names one.
std::optional<xcb_window_t> CheckWindow(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    const Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
}

// Whether the running window manager lists `name` in _NET_SUPPORTED; nothing when no manager
// runs. A manager runs when the window the root's _NET_SUPPORTING_WM_CHECK names names itself
// back: a property left behind by a manager that ended names a window that is gone or another.
// Requests that do not wait for each other's answers go out together: three round trips, as
// the window asks this while it is made. `atomOut` gets the atom of `name`.
std::optional<bool> ManagerSupports(xcb_connection_t* c, const char* name, xcb_atom_t* atomOut = nullptr)
{
    const char* const names[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", name};
    xcb_intern_atom_cookie_t asked[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        asked[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, asked[i], nullptr));
        atoms[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    const auto [check, supportedAtom, atom] = atoms;
    if (atomOut)
        *atomOut = atom;
    const xcb_window_t root = Root(c);
    // Lengths count 32-bit units: one window here, up to 4096 atoms in the next request.
    const xcb_get_property_cookie_t rootCheck = xcb_get_property(c, 0, root, check, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    const xcb_get_property_cookie_t supportedAsked
        = xcb_get_property(c, 0, root, supportedAtom, XCB_ATOM_ATOM, 0, 4096);
    const std::optional<xcb_window_t> wm = CheckWindow(c, rootCheck);
    // Taken before the early return below, so that the answer does not stay behind in the
    // connection's queue.
    const Reply<xcb_get_property_reply_t> supported(xcb_get_property_reply(c, supportedAsked, nullptr));
    // A window that is gone gives an error and so an empty optional, which differs from `wm` just
    // as another window's number does.
    if (!wm || CheckWindow(c, xcb_get_property(c, 0, *wm, check, XCB_GET_PROPERTY_TYPE_ANY, 0, 1)) != wm)
        return std::nullopt;
    if (atom == XCB_ATOM_NONE || !supported || supported->format != 32)
        return false;
    const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    // The length is in bytes: 12 bytes hold 3 atoms.
    const int n = xcb_get_property_value_length(supported.get()) / 4;
    return std::find(listed, listed + n, atom) != listed + n;
}

} // namespace

bool Available()
{
    return Connection() != nullptr;
}

bool UseDetectableAutoRepeat()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    // The server refuses other XKB requests from a client that has not announced itself with this
    // one.
    const Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (!use || !use->supported)
        return false;
    const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // The first `flag` says which flag to change, the second sets it; the zeros leave the
    // automatic controls alone.
    const Reply<xcb_xkb_per_client_flags_reply_t> r(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
    return r && (r->supported & flag) && (r->value & flag);
}

bool RequestFrameExtents(QWindow* window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return false;
    xcb_atom_t request = XCB_ATOM_NONE;
    // No running manager counts as no support here.
    if (!ManagerSupports(c, "_NET_REQUEST_FRAME_EXTENTS", &request).value_or(false))
        return false;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    // winId() creates the native window if there is none yet, so the message can name it before it
    // is shown.
    ev.window = xcb_window_t(window->winId());
    ev.type = request;
    // Window managers listen on the root with these two masks, which is how the message reaches
    // them. No reply is awaited, so without the flush it could linger in the output buffer.
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    return true;
}

std::optional<QMargins> FrameExtents(QWindow* window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return std::nullopt;
    return ReadExtents(c, xcb_window_t(window->winId()), Atom(c, "_NET_FRAME_EXTENTS"));
}

bool MouseButtonDown()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    const Reply<xcb_query_pointer_reply_t> r(xcb_query_pointer_reply(c, xcb_query_pointer(c, Root(c)), nullptr));
    // The mask also carries modifier keys such as Shift, which must not count as a button.
    constexpr std::uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3
        | XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
    return r && (r->mask & buttons);
}

std::optional<bool> ManagerKeepsOnTop()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return std::nullopt;
    return ManagerSupports(c, "_NET_WM_STATE_ABOVE");
}

void SetEmptyTitle(QWindow* window)
{
    xcb_connection_t* c = Connection();
    // Without a platform window there is nothing to title yet, and winId() would create one.
    if (!c || !window || !window->handle())
        return;
    const auto w = xcb_window_t(window->winId());
    // Length 0 keeps the property present but empty. Both the UTF-8 name and the older WM_NAME are
    // replaced, since a manager may fall back on the second.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), 8, 0, "");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
}

#else

bool Available()
{
    return false;
}
bool UseDetectableAutoRepeat()
{
    return false;
}
bool RequestFrameExtents(QWindow*)
{
    return false;
}
std::optional<QMargins> FrameExtents(QWindow*)
{
    return std::nullopt;
}
bool MouseButtonDown()
{
    return false;
}
std::optional<bool> ManagerKeepsOnTop()
{
    return std::nullopt;
}
void SetEmptyTitle(QWindow*) { }

#endif

} // namespace wd::x11
