#pragma once

#include <optional>
#include <vector>

// Which slot of a ring of frame buffers the next frame of a surface goes
// into, at the pace of the compositor that reads them, asking it for a frame
// callback only once every group of slots. The ring is cut into groups
// written in turn; the commit of a group's last slot asks the compositor for
// a frame callback, and the group is written again only once that callback
// has come: until then the compositor may still read the group's slots, and
// a frame waits (the transport sends the latest one at the callback). While
// a group is written, the callback of the one before has the whole group's
// frames to come, so at the compositor's pace no frame waits.
//
// A callback is enough because the compositor calls back once it has shown
// a state at or after the commit that asked: the buffers of the commits
// before it have been replaced by then, and a replaced buffer, destroyed by
// the app as it was committed, is read no more. A surface that shows
// nothing reads no slot. Callbacks are events on the toolkit's connection,
// and each one wakes the app's main thread (see OverlayFrameThread): a
// group of 30 frames asks for 2 a second at 60 frames a second.
// Knows nothing of Wayland: the transport asks it and tells it what
// happened.
class FrameSlots {
public:
    FrameSlots(int groups, int slotsPerGroup);

    int count() const { return m_groups * m_slotsPerGroup; }
    // The slot a frame may be written into now; none while the group it
    // begins waits for its callback, and then the frame waits.
    std::optional<int> slotForFrame();
    // The frame written into the slot slotForFrame() gave is being
    // committed; the group whose callback its commit must ask for, when it
    // ends one.
    [[nodiscard]] std::optional<int> commit();
    // The callback asked for `group` came; true when a frame waited for it
    // and may be sent now.
    [[nodiscard]] bool callbackCame(int group);
    // The compositor reads none of the slots any more (the surface shows no
    // buffer, or the slots are new): the next frame begins a group at once,
    // the callbacks asked for before count no more, and nothing waits.
    void reset();

private:
    int groupOf(int slot) const { return slot / m_slotsPerGroup; }

    const int m_groups;
    const int m_slotsPerGroup;
    int m_next = 0;
    std::vector<bool> m_awaitingCallback;
    bool m_waiting = false;
};
