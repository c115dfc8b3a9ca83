#include "Platform/Linux/Wayland/LayerSurfaceLifecycle.h"

#include "Platform/Linux/Wayland/LayerSurfaceSource.h"

#include <utility>

LayerSurfaceLifecycle::LayerSurfaceLifecycle(LayerSurfaceSource &source)
    : m_source(source)
{
}

void LayerSurfaceLifecycle::surfaceCreated()
{
    // A role left from a surface whose end went untold.
    if (m_holdsRole)
        surfaceGoing();
    m_source.giveRole();
    m_holdsRole = true;
}

bool LayerSurfaceLifecycle::exposed()
{
    if (!m_holdsRole && m_source.hasSurface())
        surfaceCreated();
    if (m_holdsRole && m_configured)
        return true;
    m_exposeHeld = m_holdsRole;
    return false;
}

void LayerSurfaceLifecycle::configured(const QSize &size)
{
    if (!m_holdsRole)
        return;
    // An empty size leaves the size to the client: what it asked for.
    if (!size.isEmpty())
        m_source.resize(size);
    if (std::exchange(m_configured, true))
        return;
    if (m_whenConfigured)
        std::exchange(m_whenConfigured, {})();
    if (std::exchange(m_exposeHeld, false))
        m_source.expose();
}

void LayerSurfaceLifecycle::surfaceGoing()
{
    if (!std::exchange(m_holdsRole, false))
        return;
    m_source.dropRole();
    m_configured = false;
    m_exposeHeld = false;
}

void LayerSurfaceLifecycle::whenConfigured(std::function<void()> handler)
{
    if (m_holdsRole && m_configured)
        handler();
    else
        m_whenConfigured = std::move(handler);
}
