#include "Platform/Linux/Wayland/LastingPanelOverlay.h"

LastingPanelOverlay::LastingPanelOverlay(QWindow &panel, std::unique_ptr<WaylandPanelOverlay> overlay, Make make)
    : m_panel(&panel)
    , m_make(std::move(make))
    , m_overlay(std::move(overlay))
{
}

LastingPanelOverlay::~LastingPanelOverlay() = default;

void LastingPanelOverlay::leaveConnection()
{
    m_overlay.reset();
}

void LastingPanelOverlay::show(const QRect &area, const QImage &background)
{
    if (!m_overlay && m_panel)
        m_make(*m_panel, m_overlay);
    if (m_overlay)
        m_overlay->show(area, background);
}

void LastingPanelOverlay::hide()
{
    if (m_overlay)
        m_overlay->hide();
}

void LastingPanelOverlay::setPicture(int index, const QImage &image)
{
    if (m_overlay)
        m_overlay->setPicture(index, image);
}

void LastingPanelOverlay::clearPictures()
{
    if (m_overlay)
        m_overlay->clearPictures();
}

void LastingPanelOverlay::put(int index, const QPoint &position)
{
    if (m_overlay)
        m_overlay->put(index, position);
}

void LastingPanelOverlay::draw(const QImage &image, const QPoint &position)
{
    if (m_overlay)
        m_overlay->draw(image, position);
}

void LastingPanelOverlay::drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity)
{
    if (m_overlay)
        m_overlay->drawMasked(area, index, positions, maskIndex, opacity);
}

void LastingPanelOverlay::beginFrame(MonotonicTime at)
{
    if (m_overlay)
        m_overlay->beginFrame(at);
}

void LastingPanelOverlay::flush()
{
    if (m_overlay)
        m_overlay->flush();
}
