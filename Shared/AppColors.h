#pragma once

#include <QColor>

#include <algorithm>

// The app's colours, for models and views alike (dark appearance): its
// accent, the red of what is muted, the named system colours, and white at
// an opacity, the ink of its dark panels and windows.
namespace AppColors {

// A mint green: the accent of the whole program (settings, notch, banners,
// alert strips).
inline QColor accent() { return QColor::fromRgbF(0.31f, 0.83f, 0.75f, 1.0f); }
// The muted microphone's and speaker's red (notch, volume strip, lock
// screen, settings).
inline QColor mutedRed() { return QColor::fromRgbF(1.0f, 0.32f, 0.30f); }
// The green of messages: their settings page and its icon, and the banner
// about reading other applications' notifications.
inline QColor messagesGreen() { return QColor::fromRgbF(0.2f, 0.78f, 0.35f); }

inline QColor red() { return QColor(255, 69, 58); }
inline QColor orange() { return QColor(255, 159, 10); }
inline QColor yellow() { return QColor(255, 214, 10); }
inline QColor green() { return QColor(48, 209, 88); }
inline QColor blue() { return QColor(10, 132, 255); }
inline QColor purple() { return QColor(191, 90, 242); }
inline QColor pink() { return QColor(255, 55, 95); }
inline QColor cyan() { return QColor(100, 210, 255); }

// White at `opacity`, 0...1.
inline QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

// `from` moved towards `to` by `t`, 0...1, channel by channel.
inline QColor blend(const QColor &from, const QColor &to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [t](float a, float b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

} // namespace AppColors
