// A pointer for KWin (its fake-input protocol, which KWin offers only to a
// program whose desktop entry lists org_kde_kwin_fake_input in
// X-KDE-Wayland-Interfaces): moves it to where each line of its input says,
// "move X Y" in the compositor's global coordinates, or "click X Y" and
// "right-click X Y" (a move, then a press and a release of the left or the
// right button there); prints "ready" once the compositor has granted the
// protocol and "moved X Y" once it has handled each line. Ends when its
// input closes.

#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Absolute motion (3) is the newest request used.
constexpr uint32_t fakeInputVersion = 3;

void announce(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto **input = static_cast<org_kde_kwin_fake_input **>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= fakeInputVersion)
        *input = static_cast<org_kde_kwin_fake_input *>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, std::min(version, fakeInputVersion)));
}

void withdraw(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener{announce, withdraw};

} // namespace

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    org_kde_kwin_fake_input *input = nullptr;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &input);
    wl_display_roundtrip(display);
    if (!input) {
        std::fprintf(stderr, "the compositor offers this program no fake input (version %u)\n", fakeInputVersion);
        return 1;
    }
    // KWin ignores the input of a client that has not said who it is.
    org_kde_kwin_fake_input_authenticate(input, "quib-fake-pointer", "Quib's tests move the pointer");
    if (wl_display_roundtrip(display) < 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        int x = 0;
        int y = 0;
        if (!(words >> command >> x >> y) || (command != "move" && command != "click" && command != "right-click")) {
            std::fprintf(stderr, "not a command: %s\n", line.c_str());
            continue;
        }
        org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_int(x), wl_fixed_from_int(y));
        if (command != "move") {
            // The kernel's codes of the left and the right button.
            const uint32_t button = command == "click" ? 0x110 : 0x111;
            for (const auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED})
                org_kde_kwin_fake_input_button(input, button, state);
        }
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::printf("moved %d %d\n", x, y);
        std::fflush(stdout);
    }
    org_kde_kwin_fake_input_destroy(input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
