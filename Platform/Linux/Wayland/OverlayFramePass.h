#pragma once

#include "Platform/Linux/Wayland/OverlayFrame.h"

#include <vector>

// What the main thread puts and draws into an overlay between two flushes,
// frame by frame (PanelOverlay::beginFrame()): the frames are handed to the
// overlay's thread together at the flush. What is put or drawn before any
// frame is begun goes into a frame shown at once, as when the app drew
// every frame at its time. Main thread only.
class OverlayFramePass {
public:
    void beginFrame(MonotonicTime at);
    // Into the frame begun last.
    void add(OverlayFrame::Step step);
    bool isEmpty() const { return m_frames.empty(); }
    void clear() { m_frames.clear(); }
    // The frames recorded, oldest first; the pass is empty again.
    [[nodiscard]] std::vector<OverlayFrame> take();

private:
    std::vector<OverlayFrame> m_frames;
};
