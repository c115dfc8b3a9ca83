#pragma once

#include "Platform/KeyCapture.h"

#include <memory>

// The keys of a Wayland session. The compositor keeps the volume and
// brightness keys for its own bindings and indicator, and XWayland hears a
// key only while one of its windows has the focus: keys taken with any
// modifiers are refused here, so none is taken away from an X11 window and
// nothing claims to hold them. Combinations go to `keys` (the X server, or
// KDE's shortcut service in front of it).
class WaylandSessionKeyCapture final : public KeyCapture {
public:
    explicit WaylandSessionKeyCapture(std::unique_ptr<KeyCapture> keys);

    std::optional<Grab> grab(const KeyCombination &combination, Handler handler) override;
    std::optional<Grab> grabAnyModifiers(Qt::Key key, Decision decision, PressHandler handler) override;
    void release(Grab grab) override;
    bool canGrabAnyModifiers(Qt::Key key) override;
    bool sessionLendsAnyModifiers() const override;

private:
    std::unique_ptr<KeyCapture> m_keys;
    bool m_told = false;
};
