#include "Platform/Linux/Wayland/WaylandSessionKeyCapture.h"

#include "Support/Log.h"

#include <utility>

WaylandSessionKeyCapture::WaylandSessionKeyCapture(std::unique_ptr<KeyCapture> keys)
    : m_keys(std::move(keys))
{
}

std::optional<KeyCapture::Grab> WaylandSessionKeyCapture::grab(const KeyCombination &combination, Handler handler)
{
    return m_keys->grab(combination, std::move(handler));
}

std::optional<KeyCapture::Grab> WaylandSessionKeyCapture::grabAnyModifiers(Qt::Key, Decision, PressHandler)
{
    // Asked again every few seconds: told once.
    if (!std::exchange(m_told, true))
        qCInfo(lcWayland, "Quib: a Wayland session; the volume and brightness keys stay with the desktop");
    return std::nullopt;
}

void WaylandSessionKeyCapture::release(Grab grab)
{
    m_keys->release(grab);
}

bool WaylandSessionKeyCapture::canGrabAnyModifiers(Qt::Key)
{
    return false;
}

bool WaylandSessionKeyCapture::sessionLendsAnyModifiers() const
{
    return false;
}
