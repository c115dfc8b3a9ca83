#include "NowPlaying/PlaybackPosition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PlaybackPosition {

QString timeText(double seconds)
{
    // Negative positions do not come from a player; they read as the start
    // instead of "0:-1".
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("0:00");
    // Beyond 64 bits of whole seconds the largest count stands in.
    constexpr double limit = 9.2e18;
    const qint64 whole = seconds >= limit ? std::numeric_limits<qint64>::max() : qint64(std::floor(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

double length(double duration)
{
    // A duration that is no number is no length either.
    return duration > 1 ? duration : 1;
}

double clampedFraction(double fraction)
{
    return std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
}

double pointerFraction(double x, double width)
{
    // A bar without width (or a position that is no number) gives no NaN
    // for the seek.
    if (!(width > 0) || std::isnan(x))
        return 0;
    return std::clamp(x / width, 0.0, 1.0);
}

double seekTarget(double fraction, double duration)
{
    return std::min(clampedFraction(fraction) * length(duration), longestSeek);
}

Shown shown(double duration, double elapsed, std::optional<double> dragFraction)
{
    Shown shown;
    shown.length = length(duration);
    shown.position = dragFraction ? shown.length * *dragFraction : elapsed;
    shown.fraction = clampedFraction(shown.position / shown.length);
    shown.elapsedText = timeText(shown.position);
    const double remaining = shown.length - shown.position;
    shown.remainingText = QStringLiteral("-") + timeText(remaining > 0 ? remaining : 0);
    return shown;
}

std::optional<double> untilTimesChange(double duration, double position, double rate)
{
    if (!std::isfinite(duration) || duration <= 0 || !std::isfinite(position) || !std::isfinite(rate) || rate == 0)
        return std::nullopt;
    // The position stops at the duration, which may fall short of the bar's
    // length (a second at least).
    const double at = std::clamp(position, 0.0, duration);
    const double remaining = length(duration) - at;
    // The position's way to the next whole second of each time, in the
    // direction it moves.
    double ahead = 0;
    if (rate > 0) {
        if (at >= duration)
            return std::nullopt;
        ahead = std::min({std::floor(at) + 1 - at, remaining - std::floor(remaining), duration - at});
    } else {
        if (at <= 0)
            return std::nullopt;
        ahead = std::min(at - std::floor(at), std::floor(remaining) + 1 - remaining);
    }
    return ahead / std::abs(rate);
}

} // namespace PlaybackPosition
