// Times a program's start on the X server in DISPLAY, from the start to its window mapped and to
// its first pixels drawn (the DAMAGE extension reports them), as a user would see it. With
// --silent-manager the probe is itself a window manager that lists _NET_REQUEST_FRAME_EXTENTS
// among what it supports and never answers it, maps what asks to be mapped and frames nothing.
//
//   startup_probe [--silent-manager] PROGRAM [ARGS...]
//
// Prints "mapped_ms painted_ms" and ends the program. Status 1 when no window came within 20 s.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The root window names a check window that names itself, and the one request it supports.
void ClaimManager(xcb_connection_t* c, xcb_window_t root, const xcb_screen_t* screen)
{
    const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &redirect);
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t wmCheck = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    for (xcb_window_t w : {root, check})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmCheck, XCB_ATOM_WINDOW, 32, 1, &check);
    const xcb_atom_t supported = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &supported);
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const bool silentManager = argc > 1 && std::strcmp(argv[1], "--silent-manager") == 0;
    first += silentManager;
    if (argc <= first) {
        std::fputs("gebruik: startup_probe [--silent-manager] PROGRAMMA [ARGUMENTEN...]\n", stderr);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("startup_probe: geen X-server\n", stderr);
        return 1;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const xcb_window_t root = screen->root;
    const std::uint32_t idMask = setup->resource_id_mask;
    const std::uint32_t ownBase = xcb_generate_id(c) & ~idMask;

    const xcb_query_extension_reply_t* damageExt = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damageExt || !damageExt->present) {
        std::fputs("startup_probe: de X-server kent DAMAGE niet\n", stderr);
        return 1;
    }
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    if (silentManager) {
        ClaimManager(c, root, screen);
    } else {
        const std::uint32_t notify = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &notify);
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // all of the above is in force

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror("startup_probe: exec");
        _exit(127);
    }

    std::optional<std::uint32_t> programBase; // the ids of the program's windows
    std::set<xcb_window_t> mapped;
    double mappedMs = -1, paintedMs = -1;
    const auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    const int fd = xcb_get_file_descriptor(c);
    while (paintedMs < 0 && since() < 20000) {
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        const std::uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
            const std::uint32_t base = ev->window & ~idMask;
            if (!programBase && base != ownBase)
                programBase = base;
            if (programBase == base && !ev->override_redirect) {
                // Its own map and its drawing, wherever a window manager puts it.
                const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, ev->window, XCB_CW_EVENT_MASK, &structure);
                xcb_damage_create(c, xcb_generate_id(c), ev->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
            }
        } else if (type == XCB_MAP_REQUEST) {
            xcb_map_window(c, reinterpret_cast<xcb_map_request_event_t*>(e)->window);
            xcb_flush(c);
        } else if (type == XCB_CONFIGURE_REQUEST) {
            const auto* ev = reinterpret_cast<xcb_configure_request_event_t*>(e);
            std::uint32_t values[7];
            int n = 0;
            const std::uint16_t fields[] = {XCB_CONFIG_WINDOW_X, XCB_CONFIG_WINDOW_Y, XCB_CONFIG_WINDOW_WIDTH,
                                            XCB_CONFIG_WINDOW_HEIGHT, XCB_CONFIG_WINDOW_BORDER_WIDTH};
            const std::uint32_t given[]
                = {std::uint32_t(ev->x), std::uint32_t(ev->y), ev->width, ev->height, ev->border_width};
            std::uint16_t mask = 0;
            for (int i = 0; i < 5; ++i)
                if (ev->value_mask & fields[i]) {
                    mask |= fields[i];
                    values[n++] = given[i];
                }
            xcb_configure_window(c, ev->window, mask, values);
            xcb_flush(c);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* ev = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (programBase && (ev->window & ~idMask) == *programBase && !ev->override_redirect) {
                mapped.insert(ev->window);
                if (mappedMs < 0)
                    mappedMs = since();
            }
        } else if (type == damageExt->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* ev = reinterpret_cast<xcb_damage_notify_event_t*>(e);
            xcb_damage_subtract(c, ev->damage, XCB_NONE, XCB_NONE);
            xcb_flush(c);
            if (mapped.count(ev->drawable))
                paintedMs = since();
        }
        std::free(e);
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    xcb_disconnect(c);
    if (paintedMs < 0) {
        std::fputs("startup_probe: geen venster getekend binnen 20 s\n", stderr);
        return 1;
    }
    std::printf("%.2f %.2f\n", mappedMs, paintedMs);
    return 0;
}
