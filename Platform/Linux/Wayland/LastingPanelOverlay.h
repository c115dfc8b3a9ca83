#pragma once

#include "Platform/Linux/Wayland/WaylandPanelOverlay.h"
#include "Platform/PanelOverlay.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>

// A panel's overlay that outlasts the toolkit's Wayland connection: the
// overlay of the connection of now (WaylandPanelOverlay), dropped when the
// connection fails (its surface, its shared memory and the frames it kept
// go with it, and the connection's overlay thread with the last overlay)
// and made again on the next connection at the next show(). Without one it
// shows nothing and keeps no picture, so the next is given the pictures
// again (hasPicture() is false). Main thread only.
class LastingPanelOverlay final : public QObject, public PanelOverlay {
    Q_OBJECT
public:
    // Makes the overlay of `panel` on the connection of now into `made`;
    // leaves it empty while there is no connection.
    using Make = std::function<void(QWindow &panel, std::unique_ptr<WaylandPanelOverlay> &made)>;

    // From the overlay made on the connection of now.
    LastingPanelOverlay(QWindow &panel, std::unique_ptr<WaylandPanelOverlay> overlay, Make make);
    ~LastingPanelOverlay() override;

    // The connection failed: the overlay made on it goes, without waiting
    // for the thread that showed its frames.
    void leaveConnection();

    void show(const QRect &area, const QImage &background) override;
    void hide() override;
    bool isShown() const override { return m_overlay && m_overlay->isShown(); }
    void setPicture(int index, const QImage &image) override;
    bool hasPicture(int index) const override { return m_overlay && m_overlay->hasPicture(index); }
    void clearPictures() override;
    void put(int index, const QPoint &position) override;
    void draw(const QImage &image, const QPoint &position) override;
    bool drawsMasked() const override { return true; }
    void drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity) override;
    // Frames are kept by the overlay of now; without one nothing shows.
    int framesAhead() const override { return m_overlay ? m_overlay->framesAhead() : 1; }
    void beginFrame(MonotonicTime at) override;
    void flush() override;

private:
    const QPointer<QWindow> m_panel;
    const Make m_make;
    std::unique_ptr<WaylandPanelOverlay> m_overlay;
};
