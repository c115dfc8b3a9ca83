#pragma once

#include <QString>

#include <optional>

// The rules of a song's position on a scrub bar, one set for the notch's
// time row and the lock screen's progress row and scrub bar.
namespace PlaybackPosition {

// The furthest position a seek asks for: the media bridge's players take
// positions in 64-bit microseconds.
constexpr double longestSeek = 9.0e12;

// "m:ss" of a position in seconds, rounded down (minutes are not folded into
// hours); "0:00" for a value that is not finite or below zero.
QString timeText(double seconds);
// The length the bar stands for: the duration, or 1 s for a duration of 1 s
// or less or one that is no number (no length, or a live stream).
double length(double duration);
// A fraction of the bar as drawn: 0 to 1, 0 for one that is not a number.
double clampedFraction(double fraction);
// Where `x` lies on a bar of `width`, 0 to 1; 0 on a bar without width or
// for a position that is not a number.
double pointerFraction(double x, double width);
// The position to seek to for a release at `fraction` of the bar on a song
// of `duration`: within the song and within longestSeek.
double seekTarget(double fraction, double duration);

// What a bar and its two times show.
struct Shown {
    double length = 1;
    double position = 0;
    // 0 to 1.
    double fraction = 0;
    QString elapsedText;
    // The time left, "-m:ss", never below zero.
    QString remainingText;

    bool operator==(const Shown &) const = default;
};
// What the bar shows for a song of `duration` at `elapsed`, or at the drag's
// fraction while dragging.
Shown shown(double duration, double elapsed, std::optional<double> dragFraction);
// The seconds until either time shown for a song of `duration` at
// `position`, playing at `rate`, changes: until the position crosses a whole
// second of the elapsed or of the remaining time (0 when it stands on one
// and moves on at once), or reaches the end of the song (the start, played
// backwards), where the bar stops. None where neither changes any more: at
// that end, for a song without a length (a duration that is no number above
// 0), or for a position or rate that is no number or a rate of 0.
std::optional<double> untilTimesChange(double duration, double position, double rate);

} // namespace PlaybackPosition
