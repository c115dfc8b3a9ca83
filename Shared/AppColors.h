#pragma once

#include <QColor>

#include <algorithm>

// The app's colours, for models and views alike.
namespace AppColors {

// White at `opacity`, 0...1: the ink of the dark panels and windows.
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
