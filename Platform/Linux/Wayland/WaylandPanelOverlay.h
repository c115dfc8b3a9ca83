#pragma once

#include "Platform/Linux/Wayland/OverlayComposer.h"
#include "Platform/Linux/Wayland/ShmFrameTransport.h"
#include "Platform/PanelOverlay.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <memory>

// A surface of the app's own over part of a panel's surface. The app keeps
// the pictures and composes each frame itself (OverlayComposer); the frame
// goes to the compositor through shared memory (ShmFrameTransport): a frame
// of a few pictures copies a few hundred bytes and is one commit, without
// the toolkit painting. Made on the window server's event queue.
class WaylandPanelOverlay final : public QObject, public PanelOverlay {
    Q_OBJECT
public:
    using Globals = ShmFrameTransport::Globals;

    // None when a global is missing or the panel's window is no Wayland
    // window.
    static std::unique_ptr<WaylandPanelOverlay> create(const Globals &globals, QWindow &panel);
    ~WaylandPanelOverlay() override;

    // At the panel's scale now; stays hidden at a fractional scale where
    // the compositor offers no viewports (the toolkit draws the animation).
    void show(const QRect &area, const QImage &background) override;
    void hide() override;
    bool isShown() const override { return m_shown; }
    void setPicture(int index, const QImage &image) override { m_composer.setPicture(index, image); }
    bool hasPicture(int index) const override { return m_composer.hasPicture(index); }
    void clearPictures() override { m_composer.clearPictures(); }
    void put(int index, const QPoint &position) override { m_composer.put(index, position); }
    void draw(const QImage &image, const QPoint &position) override { m_composer.draw(image, position); }
    // Composed by the app into the frame, as the toolkit's painter composes.
    bool drawsMasked() const override { return true; }
    void drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity) override
    {
        m_composer.drawMasked(area, index, positions, maskIndex, opacity);
    }
    void flush() override;

private:
    WaylandPanelOverlay(const Globals &globals, QWindow &panel);
    // The toolkit destroys the panel's surface (the window hides): the
    // subsurface goes first, and the next show() makes one on the next.
    void forgetParent();

    const QPointer<QWindow> m_panel;
    OverlayComposer m_composer;
    ShmFrameTransport m_transport;
    bool m_shown = false;
};
