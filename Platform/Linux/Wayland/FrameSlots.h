#pragma once

#include <optional>

// Which slot of a ring of frame buffers the next frame of a surface goes
// into, at the pace of the compositor that reads them. A turn of the ring
// writes the slots in order; the commit of a turn's last slot asks the
// compositor for a frame callback, and the next turn begins only once that
// callback has come: until then the compositor may still read the slots,
// and a frame waits (the transport sends the latest one at the callback).
// Knows nothing of Wayland: the transport asks it and tells it what
// happened.
class FrameSlots {
public:
    explicit FrameSlots(int count);

    int count() const { return m_count; }
    // The slot a frame may be written into now; none while the turn's
    // callback has not come, and then the frame waits (isWaiting()).
    std::optional<int> slotForFrame();
    // The frame written into the slot slotForFrame() gave is being
    // committed; true when its commit must ask for the frame callback.
    [[nodiscard]] bool commit();
    // The callback asked for came; true when a frame waited for it and may
    // be sent now.
    [[nodiscard]] bool callbackCame();
    // The compositor reads none of the slots any more (the surface shows no
    // buffer, or the slots are new): the next frame begins a turn at once,
    // a callback asked for before counts no more, and nothing waits.
    void reset();

    bool isWaiting() const { return m_waiting; }
    bool awaitsCallback() const { return m_awaitingCallback; }

private:
    const int m_count;
    int m_next = 0;
    bool m_awaitingCallback = false;
    bool m_waiting = false;
};
