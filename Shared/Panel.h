#pragma once

#include "Shared/OverlayHost.h"

#include <QBindable>
#include <QGraphicsView>
#include <QPainterPath>
#include <QPropertyNotifier>
#include <QRegion>

#include <optional>

class WindowServer;

// A window of the app's own above everything else: frameless, outside the
// window manager (so it stays where it is put, on every desktop, out of task
// lists and window switching, and can be raised above a screen locker's
// windows), never focused. Its scene draws a silhouette on a clear
// background, at the scene's origin.
//
// With a compositor the window is translucent. Without one its clear parts
// would show black, so there the window's shape is the silhouette (an empty
// silhouette hides the window); a shape that uncovers part of the window
// follows the frame drawn for it. The mode follows the compositor as it
// starts and stops. A panel whose input is its silhouette lets clicks
// outside it through to what lies below, in both modes. Compositors cast no
// shadow under it: they would shade its whole rectangle; what wants a shadow
// draws its own. Items of its scene that animate draw their frames through
// overlays of its window, which it gives them (OverlayHost).
class Panel : public QGraphicsView {
    Q_OBJECT
public:
    enum class Transparency { translucent, shapedToSilhouette };
    // Where the panel takes clicks: on the whole window (its owner decides
    // when clicks pass through), on its silhouette, or nowhere.
    enum class Input { window, silhouette, none };

    // `frame` in the desktop's global coordinates; the scene fills it.
    // `hasCompositor` is the app's compositor flag, followed while the panel
    // lives.
    Panel(const QRect &frame, QGraphicsScene *scene, WindowServer &windowServer, QBindable<bool> hasCompositor, Input input);
    ~Panel() override;

    Transparency transparency() const { return m_transparency; }
    WindowServer &windowServer() const { return m_windowServer; }

    // What the screen shows in `area` (the desktop's global coordinates)
    // now; null off every screen. Taken before a panel appears, it is what
    // lies beneath the panel. Where `windowServer` cannot capture the screen
    // (a Wayland session), a dark picture stands in for it: a capture there
    // would be all black.
    static QImage grabScreen(WindowServer &windowServer, const QRect &area);
    // The picture that stands in for the screen where it cannot be captured:
    // dark grey, lighter at the top.
    static QImage darkScreen(const QSize &size);

    // What the panel draws, in its own coordinates; the whole window until
    // set.
    void setSilhouette(const QPainterPath &silhouette);
    QRegion silhouetteRegion() const;

    // Shows through the window server, which may show the window only once
    // the compositor has placed it; hides it at once.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setTransparency(Transparency transparency);
    // Whether the window's shape or input follows the silhouette now.
    bool followsSilhouette() const;
    void applyShape();
    void setShape(const std::optional<QRegion> &shape);
    // After the toolkit put out a frame drawn for a shape that uncovers part
    // of the window.
    void followPaintedFrame();
    void applyInputRegion();

    WindowServer &m_windowServer;
    QBindable<bool> m_hasCompositor;
    const Input m_input;
    Transparency m_transparency;
    QPainterPath m_silhouette;
    // The silhouette's region as last applied.
    QRegion m_region;
    // The window's shape; none for the whole window.
    std::optional<QRegion> m_shape;
    // The silhouette of the last frame drawn whose shape is still to follow,
    // and whether followPaintedFrame() is queued.
    QRegion m_painted;
    bool m_shapeQueued = false;
    // The panel hid itself because its silhouette is empty; it shows again
    // with a silhouette, or when the window needs no shape.
    bool m_hiddenForShape = false;
    // The window server was asked to show the window and has not hidden it
    // since.
    bool m_placed = false;
    QPropertyNotifier m_compositorNotifier;
    // Answers the items of the scene that ask for overlays.
    OverlayHost m_overlayHost{*this};
};
