// Times a program's start on the X server in DISPLAY, from the start to its window mapped and to
// its first pixels drawn (the DAMAGE extension reports them), as a user would see it. With
// --silent-manager the probe is itself a window manager that lists _NET_REQUEST_FRAME_EXTENTS
// among what it supports and never answers it, maps what asks to be mapped and frames nothing.
//
// With --keys, a second of rest after the first pixels, the probe types the keys (XTEST) as a
// user would and times the window they open: from the press of the last key to that window
// mapped and to its first pixels. STEPS is chords separated by commas ("Alt_L+e,j", "Return");
// each step but the last must open a menu, and the next one is typed once its pixels are there.
//
//   startup_probe [--silent-manager] [--keys STEPS] PROGRAM [ARGS...]
//
// Prints "mapped_ms painted_ms", with --keys followed by "key_mapped_ms key_painted_ms", and ends
// the program. Status 1 when a window did not come within 20 s.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cctype>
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
#include <vector>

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

// The key symbols the steps may name: letters and digits stand for themselves.
std::uint32_t KeySym(const std::string& name)
{
    static const struct {
        const char* name;
        std::uint32_t sym;
    } named[] = {{"Alt_L", 0xffe9},  {"Control_L", 0xffe3}, {"Shift_L", 0xffe1}, {"Return", 0xff0d},
                 {"Escape", 0xff1b}, {"F10", 0xffc7},       {"Down", 0xff54},    {"space", 0x20}};
    for (const auto& n : named)
        if (name == n.name)
            return n.sym;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::uint32_t(std::tolower(static_cast<unsigned char>(name[0])));
    return 0;
}

// The key codes of each chord of STEPS, or nothing when a name is not known to the keyboard.
std::optional<std::vector<std::vector<xcb_keycode_t>>> ParseSteps(xcb_connection_t* c, const xcb_setup_t* setup,
                                                                  const std::string& steps)
{
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)),
                                       nullptr),
        &std::free);
    if (!map)
        return std::nullopt;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const auto codeOf = [&](std::uint32_t sym) -> std::optional<xcb_keycode_t> {
        for (int k = 0; k < count; ++k)
            if (sym != 0 && syms[k * map->keysyms_per_keycode] == sym)
                return xcb_keycode_t(setup->min_keycode + k);
        return std::nullopt;
    };
    std::vector<std::vector<xcb_keycode_t>> out(1);
    std::string name;
    for (std::size_t i = 0; i <= steps.size(); ++i) {
        const char ch = i < steps.size() ? steps[i] : ',';
        if (ch != ',' && ch != '+') {
            name += ch;
            continue;
        }
        const std::optional<xcb_keycode_t> code = codeOf(KeySym(name));
        if (!code)
            return std::nullopt;
        out.back().push_back(*code);
        name.clear();
        if (ch == ',' && i < steps.size())
            out.emplace_back();
    }
    return out;
}

// Presses the chord's keys in order and lets them go in the reverse order.
void Type(xcb_connection_t* c, xcb_window_t root, const std::vector<xcb_keycode_t>& chord)
{
    for (xcb_keycode_t k : chord)
        xcb_test_fake_input(c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, root, 0, 0, 0);
    for (auto k = chord.rbegin(); k != chord.rend(); ++k)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, *k, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const bool silentManager = argc > first && std::strcmp(argv[first], "--silent-manager") == 0;
    first += silentManager;
    std::string keys;
    if (argc > first + 1 && std::strcmp(argv[first], "--keys") == 0) {
        keys = argv[first + 1];
        first += 2;
    }
    if (argc <= first) {
        std::fputs("gebruik: startup_probe [--silent-manager] [--keys STAPPEN] PROGRAMMA [ARGUMENTEN...]\n", stderr);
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
    std::vector<std::vector<xcb_keycode_t>> steps;
    if (!keys.empty()) {
        const xcb_query_extension_reply_t* testExt = xcb_get_extension_data(c, &xcb_test_id);
        std::optional<std::vector<std::vector<xcb_keycode_t>>> parsed = ParseSteps(c, setup, keys);
        if (!testExt || !testExt->present || !parsed) {
            std::fputs(parsed ? "startup_probe: de X-server kent XTEST niet\n"
                              : "startup_probe: onbekende toets in --keys\n",
                       stderr);
            return 1;
        }
        steps = std::move(*parsed);
    }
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
    std::set<xcb_window_t> popups;            // its menus and tooltips, mapped or not
    std::set<xcb_window_t> mapped;            // its own windows, mapped
    std::set<xcb_window_t> before;            // those mapped before the last key
    double mappedMs = -1, paintedMs = -1;
    double keyMappedMs = -1, keyPaintedMs = -1;
    std::size_t step = 0;      // the next step to type
    double stepAt = -1;        // when it is to be typed
    bool popupPainted = false; // since the last step
    Clock::time_point keyAt;   // the last key's press
    const auto since
        = [&](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    const auto done = [&] { return paintedMs >= 0 && (steps.empty() || keyPaintedMs >= 0); };
    const int fd = xcb_get_file_descriptor(c);
    while (!done() && since(start) < 20000) {
        if (stepAt >= 0 && since(start) >= stepAt) {
            stepAt = -1;
            popupPainted = false;
            if (step + 1 == steps.size()) {
                before = mapped;
                keyAt = Clock::now();
            }
            Type(c, root, steps[step++]);
        }
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, stepAt >= 0 ? 5 : 100);
            continue;
        }
        const std::uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
            const std::uint32_t base = ev->window & ~idMask;
            if (!programBase && base != ownBase)
                programBase = base;
            if (programBase == base) {
                // Its own map and its drawing, wherever a window manager puts it.
                const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c, ev->window, XCB_CW_EVENT_MASK, &structure);
                xcb_damage_create(c, xcb_generate_id(c), ev->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
                if (ev->override_redirect)
                    popups.insert(ev->window);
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
            if (programBase && (ev->window & ~idMask) == *programBase && !ev->override_redirect
                && mapped.insert(ev->window).second) {
                if (mappedMs < 0)
                    mappedMs = since(start);
                else if (keyMappedMs < 0 && step == steps.size() && !before.count(ev->window))
                    keyMappedMs = since(keyAt);
            }
        } else if (type == XCB_UNMAP_NOTIFY) {
            mapped.erase(reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window);
        } else if (type == damageExt->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* ev = reinterpret_cast<xcb_damage_notify_event_t*>(e);
            xcb_damage_subtract(c, ev->damage, XCB_NONE, XCB_NONE);
            xcb_flush(c);
            if (popups.count(ev->drawable)) {
                // A menu's pixels: the next step, a moment later, as a user would.
                if (!popupPainted && step > 0 && step < steps.size() && stepAt < 0)
                    stepAt = since(start) + 100;
                popupPainted = true;
            } else if (mapped.count(ev->drawable)) {
                if (paintedMs < 0) {
                    paintedMs = since(start);
                    if (!steps.empty())
                        stepAt = paintedMs + 1000; // the program's work after its first paint done
                } else if (keyPaintedMs < 0 && step == steps.size() && !before.count(ev->drawable)) {
                    keyPaintedMs = since(keyAt);
                }
            }
        }
        std::free(e);
    }
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    xcb_disconnect(c);
    if (!done()) {
        std::fputs("startup_probe: geen venster getekend binnen 20 s\n", stderr);
        return 1;
    }
    if (steps.empty())
        std::printf("%.2f %.2f\n", mappedMs, paintedMs);
    else
        std::printf("%.2f %.2f %.2f %.2f\n", mappedMs, paintedMs, keyMappedMs, keyPaintedMs);
    return 0;
}
