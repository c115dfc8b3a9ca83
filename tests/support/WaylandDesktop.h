#pragma once

#include <QProcessEnvironment>
#include <QRect>
#include <QSize>

#include <cmath>

// What the fixtures of the app in a Wayland session (SwayDesktopTest,
// KWinDesktopTest) share: the notch as a picture of one output, white but
// for the notch, shows it, and the app's environment there. The sessions
// have no top panel, so the notch is the simulated one.
namespace WaylandDesktop {

inline constexpr QSize closedNotch{190, 32};

// Hung from the top edge, centred on an output `outputWidth` wide.
inline bool isCentred(const QRect &bounds, int outputWidth)
{
    return bounds.top() == 0 && std::abs(bounds.center().x() + 0.5 - outputWidth / 2.0) <= 1;
}
// The ears taper to a point along the top edge: their outermost pixels are
// lighter than the threshold, more so when the compositor blends them.
inline bool isClosed(const QRect &bounds, int outputWidth)
{
    return isCentred(bounds, outputWidth) && bounds.width() <= closedNotch.width() && bounds.width() >= closedNotch.width() - 10
        && std::abs(bounds.height() - closedNotch.height()) <= 1;
}
inline bool isOpen(const QRect &bounds, int outputWidth)
{
    return isCentred(bounds, outputWidth) && bounds.height() > closedNotch.height() + 60 && bounds.width() > closedNotch.width() + 100;
}

// The same in a picture of an output `outputWidth` pixels wide at `scale`
// (a notch of 190 × 32 points is that many times as many pixels). The
// silhouette's outline, a lighter line along its edge, covers the top row of
// pixels; at a fractional scale it may read as the desktop's white there.
inline bool isCentredAt(const QRect &bounds, double outputWidth, double scale)
{
    return bounds.top() <= (scale == std::floor(scale) ? 0 : 1) && std::abs(bounds.center().x() + 0.5 - outputWidth / 2.0) <= scale;
}
inline bool isClosedAt(const QRect &bounds, double outputWidth, double scale)
{
    return isCentredAt(bounds, outputWidth, scale) && bounds.width() <= closedNotch.width() * scale + 1
        && bounds.width() >= (closedNotch.width() - 10) * scale && std::abs(bounds.bottom() + 1 - closedNotch.height() * scale) <= 1.5;
}

// Under the sanitizers, for a program of ours on Wayland: the Wayland
// client library keeps no frame pointers, so the quick unwinding of an
// allocation loses the frames that called into it, and a leak of a Wayland
// object would not name whose it is: the toolkit's (left out by name in
// scripts/lsan.supp) or ours.
inline void unwindFully(QProcessEnvironment &environment)
{
    const QString sanitizerOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizerOptions.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizerOptions + QStringLiteral(":fast_unwind_on_malloc=0"));
}

} // namespace WaylandDesktop
