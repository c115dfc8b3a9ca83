#include "Platform/Linux/Wayland/SurfaceScale.h"

#include <cmath>
#include <numeric>

namespace {

// The unit of the compositor's fractional scales.
constexpr int fractionalUnit = 120;

int roundedDown(int value, int step)
{
    return int(std::floor(double(value) / step)) * step;
}

int roundedUp(int value, int step)
{
    return int(std::ceil(double(value) / step)) * step;
}

} // namespace

SurfaceScale::SurfaceScale(int pixels, int points)
    : m_pixels(pixels)
    , m_points(points)
{
}

std::optional<SurfaceScale> SurfaceScale::of(double devicePixelRatio)
{
    const long units = std::lround(devicePixelRatio * fractionalUnit);
    if (!std::isfinite(devicePixelRatio) || units < fractionalUnit || units > 100 * fractionalUnit)
        return std::nullopt;
    const int divisor = std::gcd(int(units), fractionalUnit);
    return SurfaceScale(int(units) / divisor, fractionalUnit / divisor);
}

QRect SurfaceScale::covering(const QRect &area) const
{
    return QRect(QPoint(roundedDown(area.left(), m_pixels), roundedDown(area.top(), m_pixels)),
                 QPoint(roundedUp(area.right() + 1, m_pixels) - 1, roundedUp(area.bottom() + 1, m_pixels) - 1));
}

QPoint SurfaceScale::toPoints(const QPoint &pixels) const
{
    return QPoint(pixels.x() / m_pixels * m_points, pixels.y() / m_pixels * m_points);
}

QSize SurfaceScale::toPoints(const QSize &pixels) const
{
    return QSize(pixels.width() / m_pixels * m_points, pixels.height() / m_pixels * m_points);
}
