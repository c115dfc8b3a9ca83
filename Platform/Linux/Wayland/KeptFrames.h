#pragma once

#include "Platform/Linux/Wayland/OverlayFrame.h"

#include <deque>
#include <optional>
#include <vector>

// The frames an overlay keeps ahead, by their time: the overlay's thread
// takes each pass the main thread hands it, and the frames whose time has
// come as its clock reaches them. A pass replaces every frame kept for the
// time of its first frame and later (all of them where its first frame
// shows at once), so none of them shows once the pass is here; the frames
// before that time still show at theirs. The last frame taken stays on
// screen until a later one replaces it. Knows nothing of clocks or Wayland.
class KeptFrames {
public:
    // `pass`'s frames are in increasing time, a frame shown at once first.
    void replaceWith(std::vector<OverlayFrame> pass);
    void clear() { m_frames.clear(); }
    bool isEmpty() const { return m_frames.empty(); }

    // The frames due by `now` (at it or before it, and those shown at once),
    // oldest first, kept no more: each composes over the one before, and
    // the last is the one that shows.
    [[nodiscard]] std::vector<OverlayFrame> takeDue(MonotonicTime now);
    // When the next kept frame is due; none when none is kept, and for a
    // frame shown at once.
    std::optional<MonotonicTime> nextTime() const;

private:
    std::deque<OverlayFrame> m_frames;
};
