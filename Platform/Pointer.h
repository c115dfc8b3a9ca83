#pragma once

#include "Support/Subscription.h"

#include <QPoint>

#include <functional>
#include <optional>

// Where the mouse pointer is on the desktop, read on demand, and when it
// moves: the notch follows it while clicks pass through its panel, when no
// pointer events reach the app. Main thread only.
class Pointer {
public:
    // Where the pointer can be seen: anywhere on the desktop (X11), or only
    // over the app's own windows while they take pointer events (a Wayland
    // compositor tells a program nothing else, and through XWayland nothing
    // of Wayland windows nor of a window that lets clicks through). With the
    // latter a panel that wants to know when the pointer arrives takes
    // pointer events wherever it could arrive.
    enum class Reach { desktop, ownWindows };

    virtual ~Pointer() = default;

    virtual Reach reach() const { return Reach::desktop; }

    // In the desktop's global coordinates, logical pixels; none when there is
    // no pointer to read, or when it is out of the app's sight: it left one
    // of the app's windows for a place the window system does not show the
    // app (under XWayland, a Wayland window), where it counts as away from
    // every panel.
    virtual std::optional<QPoint> position() const = 0;

    // Calls `handler` on the main thread after the pointer moved, at most
    // once per turn of the event loop, until the subscription ends. None
    // when this pointer cannot tell: the caller then polls.
    [[nodiscard]] virtual std::optional<Subscription> observeMotion(std::function<void()> handler) = 0;
};
