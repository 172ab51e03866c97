#include "wayland_window.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef WD_HAVE_WAYLAND
#include "xdg-activation-v1-client-protocol.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <cstring>
#endif

namespace wd::wayland {

bool Available()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

#ifdef WD_HAVE_WAYLAND
namespace {

// Qt's connection to the compositor, with a queue of our own so that waiting for the
// compositor's answers dispatches nothing of Qt's.
struct Connection {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr;
    xdg_activation_v1* activation = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* c = static_cast<Connection*>(data);
    if (!c->activation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        c->activation
            = static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) { }

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

// Made on first use and kept while the program runs, as Qt keeps the display.
Connection* Connect()
{
    static Connection* connection = [] {
        auto* native = QGuiApplication::platformNativeInterface();
        auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
        if (!display)
            return static_cast<Connection*>(nullptr);
        auto* c = new Connection;
        c->display = display;
        c->queue = wl_display_create_queue(display);
        auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), c->queue);
        wl_registry* registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        wl_registry_add_listener(registry, &kRegistryListener, c);
        wl_display_roundtrip_queue(display, c->queue);
        wl_registry_destroy(registry);
        return c;
    }();
    return connection && connection->activation ? connection : nullptr;
}

wl_surface* SurfaceOf(QWindow* window)
{
    auto* native = QGuiApplication::platformNativeInterface();
    if (!window || !native || !window->handle())
        return nullptr;
    return static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
}

void OnTokenDone(void* data, xdg_activation_token_v1*, const char* token)
{
    *static_cast<QByteArray*>(data) = token ? QByteArray(token) : QByteArray();
}

const xdg_activation_token_v1_listener kTokenListener{OnTokenDone};

// With `withInput`, the token names the user's last input to this program (a click or key, as
// Qt saw it on its seat): compositors that honour only activation the user asked for (mutter)
// check that serial.
QByteArray TokenFor(Connection* c, wl_surface* surface, bool withInput)
{
    QByteArray token;
    xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(c->activation);
    xdg_activation_token_v1_add_listener(request, &kTokenListener, &token);
    if (surface)
        xdg_activation_token_v1_set_surface(request, surface);
    if (withInput) {
        auto* native = QGuiApplication::platformNativeInterface();
        auto* seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
        const auto serial
            = static_cast<uint32_t>(reinterpret_cast<quintptr>(native->nativeResourceForIntegration("serial")));
        if (seat && serial != 0)
            xdg_activation_token_v1_set_serial(request, serial, seat);
    }
    const QByteArray appId = QGuiApplication::desktopFileName().toUtf8();
    if (!appId.isEmpty())
        xdg_activation_token_v1_set_app_id(request, appId.constData());
    xdg_activation_token_v1_commit(request);
    // The answer comes in reply to the commit; a compositor that has gone ends the wait.
    for (int i = 0; i < 4 && token.isEmpty(); ++i)
        if (wl_display_roundtrip_queue(c->display, c->queue) < 0)
            break;
    xdg_activation_token_v1_destroy(request);
    return token;
}

} // namespace

bool Activate(QWindow* window, const QByteArray& token)
{
    if (!Available())
        return false;
    Connection* c = Connect();
    wl_surface* surface = SurfaceOf(window);
    if (!c || !surface)
        return false;
    const QByteArray use = token.isEmpty() ? TokenFor(c, surface, false) : token;
    if (use.isEmpty())
        return false;
    xdg_activation_v1_activate(c->activation, use.constData(), surface);
    wl_display_flush(c->display);
    return true;
}

QByteArray RequestToken(QWindow* window)
{
    if (!Available())
        return {};
    Connection* c = Connect();
    return c ? TokenFor(c, SurfaceOf(window), true) : QByteArray();
}

#else

bool Activate(QWindow*, const QByteArray&)
{
    return false;
}

QByteArray RequestToken(QWindow*)
{
    return {};
}

#endif

} // namespace wd::wayland
