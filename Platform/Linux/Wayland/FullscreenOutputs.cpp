#include "Platform/Linux/Wayland/FullscreenOutputs.h"

FullscreenOutputs::Toplevel &FullscreenOutputs::pending(Key toplevel)
{
    // Each change starts from what the last done() left.
    auto found = m_pending.find(toplevel);
    if (found == m_pending.end())
        found = m_pending.insert(toplevel, m_done.value(toplevel));
    return *found;
}

void FullscreenOutputs::setStates(Key toplevel, States states)
{
    pending(toplevel).states = states;
}

void FullscreenOutputs::enterOutput(Key toplevel, Key output)
{
    pending(toplevel).outputs.insert(output);
}

void FullscreenOutputs::leaveOutput(Key toplevel, Key output)
{
    pending(toplevel).outputs.remove(output);
}

FullscreenOutputs::Change FullscreenOutputs::done(Key toplevel)
{
    return apply(toplevel, [this, toplevel] {
        if (const auto pending = m_pending.constFind(toplevel); pending != m_pending.constEnd())
            m_done.insert(toplevel, *pending);
        m_pending.remove(toplevel);
    });
}

FullscreenOutputs::Change FullscreenOutputs::close(Key toplevel)
{
    return apply(toplevel, [this, toplevel] {
        m_done.remove(toplevel);
        m_pending.remove(toplevel);
    });
}

template <typename Apply>
FullscreenOutputs::Change FullscreenOutputs::apply(Key toplevel, Apply change)
{
    const bool wasActive = m_done.value(toplevel).states.activated;
    change();
    Change result;
    result.activation = m_done.value(toplevel).states.activated != wasActive;
    QSet<Key> fullscreen = fullscreenOutputs();
    result.fullscreen = fullscreen != m_fullscreen;
    m_fullscreen = std::move(fullscreen);
    return result;
}

QSet<FullscreenOutputs::Key> FullscreenOutputs::fullscreenOutputs() const
{
    QSet<Key> fullscreen;
    for (const Toplevel &toplevel : m_done) {
        if (toplevel.states.activated && toplevel.states.fullscreen && !toplevel.states.minimized)
            fullscreen.unite(toplevel.outputs);
    }
    return fullscreen;
}
