#pragma once

#include "Platform/Pointer.h"

#include <memory>

class XcbConnection;

// The pointer as the Qt platform (X11) reports it, and its motion from the X
// server's raw motion events and the root window's own motion events
// (XInput 2 on the root window), and from its entering, leaving and moving
// over the app's own windows, so a still pointer costs nothing. A warp of the
// pointer (a tablet driver, a remote desktop, xdotool) makes no raw motion:
// it is seen where it lands, on the root window or on one of ours. Without an
// X connection or XInput 2 it cannot report motion. Needs a QGuiApplication.
//
// Under XWayland the X server stops hearing the pointer once it is over a
// Wayland window: its position stays where the pointer left, and no motion
// follows; only the window it left gets a leave. A leave of one of our
// windows while the server still places the pointer where that window takes
// it means the pointer is out of sight (or another window covers ours
// there): the position is none until the pointer is seen again, moved or
// entering one of ours.
class CursorPointer final : public Pointer {
public:
    explicit CursorPointer(XcbConnection *x11 = nullptr);
    ~CursorPointer() override;

    std::optional<QPoint> position() const override;
    [[nodiscard]] std::optional<Subscription> observeMotion(std::function<void()> handler) override;

private:
    struct Motion;
    XcbConnection *m_x11;
    bool m_unsupported = false;
    std::unique_ptr<Motion> m_motion;
};
