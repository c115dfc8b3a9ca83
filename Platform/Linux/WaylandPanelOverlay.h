#pragma once

#include "Platform/Linux/LayerSurfacePlacement.h"
#include "Platform/PanelOverlay.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class OverlayConnection;
struct wl_subsurface;
struct wl_surface;
struct zwlr_layer_surface_v1;
struct zwlr_layer_surface_v1_listener;

// An overlay of a panel in a Wayland session, on the app's own connection
// (OverlayConnection), where the compositor's answers to its frames wake no
// thread. Surfaces of two connections cannot be parent and child, so the
// overlay is a layer surface of its own placed as the panel is (the same
// output, layer, anchor and size: the compositor puts its top left where it
// puts the panel's; made after the panel's, it lies above it), clear and
// without input, and the frames show in a desynchronised subsurface of it
// over the area. The app keeps the pictures and composes each frame into a
// shared-memory buffer of a small pool: a frame of a few pictures copies a
// few hundred bytes and is one commit, without the toolkit painting or
// waiting for a frame callback. Until the compositor has configured the
// layer surface, frames are dropped (the panel's own picture of the item
// stays). The panel's window hiding (QtWayland destroys its surface) ends
// the layer surface; the next show() makes one where the panel is then.
class WaylandPanelOverlay final : public QObject, public PanelOverlay {
    Q_OBJECT
public:
    // Where the panel is now; none while it is no panel shown.
    using PanelPlacement = std::function<std::optional<LayerSurfacePlacement>()>;

    // The overlay's surface covers whole points of the panel's: `area`
    // (device pixels) grown to the buffer scale's multiples. Where the scale
    // is 1, `area` itself.
    static QRect surfaceArea(const QRect &area, int scale);

    // None when the connection is not ready, the panel's window is no
    // Wayland window, or its device pixel ratio is not whole (a buffer scale
    // is).
    static std::unique_ptr<WaylandPanelOverlay> create(OverlayConnection &connection, QWindow &panel, PanelPlacement placement);
    ~WaylandPanelOverlay() override;

    void show(const QRect &area, const QImage &background) override;
    void hide() override;
    bool isShown() const override { return m_shown; }
    void setPicture(int index, const QImage &image) override;
    bool hasPicture(int index) const override { return m_pictures.count(index) != 0; }
    void clearPictures() override { m_pictures.clear(); }
    void put(int index, const QPoint &position) override;
    void draw(const QImage &image, const QPoint &position) override;
    void flush() override;

private Q_SLOTS:
    // The toolkit destroys the panel's surface (the window hides).
    void forgetPanel();

private:
    struct Buffer;

    WaylandPanelOverlay(OverlayConnection &connection, QWindow &panel, PanelPlacement placement, int scale);
    // Makes the layer surface where the panel is; false where it is not.
    bool place();
    static void configure(void *data, zwlr_layer_surface_v1 *role, uint32_t serial, uint32_t, uint32_t);
    static const zwlr_layer_surface_v1_listener layerListener;
    // A buffer of the frame's size that the compositor does not hold; none
    // when all are held and the pool is full.
    Buffer *freeBuffer();
    // Copies `image` into the frame at `position` of the area, replacing
    // what was there.
    void replace(const QImage &image, const QPoint &position);

    OverlayConnection &m_connection;
    const QPointer<QWindow> m_panel;
    const PanelPlacement m_placement;
    const int m_scale;
    // The frames' surface, and the layer surface it lies in while placed.
    wl_surface *m_surface = nullptr;
    wl_surface *m_layerSurface = nullptr;
    zwlr_layer_surface_v1 *m_role = nullptr;
    wl_subsurface *m_subsurface = nullptr;
    // The layer surface's clear point; it shows once configured.
    std::unique_ptr<Buffer> m_clear;
    bool m_configured = false;
    // The subsurface moved: its place takes effect with the layer
    // surface's next commit.
    bool m_moved = false;
    // The frame, over surfaceArea(); the area lies at m_offset within it.
    QImage m_frame;
    QPoint m_offset;
    std::map<int, QImage> m_pictures;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    bool m_shown = false;
    bool m_changed = false;
};
