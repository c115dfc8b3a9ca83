#include "Platform/Linux/Wayland/PlasmaWindowStates.h"

FullscreenOutputs::Change PlasmaWindowStates::setFlags(Key window, uint32_t flags)
{
    m_outputs.setStates(window, {.fullscreen = (flags & fullscreen) != 0, .activated = (flags & active) != 0, .minimized = (flags & minimized) != 0});
    return changed(window);
}

FullscreenOutputs::Change PlasmaWindowStates::setFrame(Key window, const QRect &frame, const QList<Output> &outputs)
{
    QSet<Key> on;
    for (const Output &output : outputs) {
        if (output.frame.intersects(frame))
            on.insert(output.key);
    }
    QSet<Key> &was = m_on[window];
    for (Key output : std::as_const(was)) {
        if (!on.contains(output))
            m_outputs.leaveOutput(window, output);
    }
    for (Key output : std::as_const(on)) {
        if (!was.contains(output))
            m_outputs.enterOutput(window, output);
    }
    was = std::move(on);
    return changed(window);
}

FullscreenOutputs::Change PlasmaWindowStates::initialStateDone(Key window)
{
    m_initialized.insert(window);
    return changed(window);
}

FullscreenOutputs::Change PlasmaWindowStates::unmapped(Key window)
{
    m_initialized.remove(window);
    m_on.remove(window);
    return m_outputs.close(window);
}

FullscreenOutputs::Change PlasmaWindowStates::changed(Key window)
{
    return m_initialized.contains(window) ? m_outputs.done(window) : FullscreenOutputs::Change{};
}
