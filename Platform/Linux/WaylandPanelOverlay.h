#pragma once

#include "Platform/Linux/OverlayPictures.h"
#include "Platform/PanelOverlay.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <memory>

struct wl_compositor;
struct wl_display;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

// A surface of the app's own over part of a panel's surface: a
// desynchronised subsurface, so its frames show without the panel's, with an
// empty input region (the pointer's events go to the panel). The app keeps
// the pictures and composes each frame itself into a slot of a ring of
// shared memory: a frame of a few pictures copies a few hundred bytes and is
// one commit, without the toolkit painting, waiting for the compositor's
// frame callback or a release from it. Made on the window server's event
// queue.
class WaylandPanelOverlay final : public QObject, public PanelOverlay {
    Q_OBJECT
public:
    // What the window server bound on its queue.
    struct Globals {
        wl_display *display = nullptr;
        wl_compositor *compositor = nullptr;
        wl_subcompositor *subcompositor = nullptr;
        wl_shm *shm = nullptr;
    };

    // The overlay's surface covers whole points of the panel's: `area`
    // (device pixels) grown to the buffer scale's multiples. Where the scale
    // is 1, `area` itself.
    static QRect surfaceArea(const QRect &area, int scale);

    // None when a global is missing, the panel's window is no Wayland
    // window, or its device pixel ratio is not whole (a buffer scale is).
    static std::unique_ptr<WaylandPanelOverlay> create(const Globals &globals, QWindow &panel);
    ~WaylandPanelOverlay() override;

    void show(const QRect &area, const QImage &background) override;
    void hide() override;
    bool isShown() const override { return m_shown; }
    void setPicture(int index, const QImage &image) override;
    bool hasPicture(int index) const override { return m_pictures.find(index) != nullptr; }
    void clearPictures() override { m_pictures.clear(); }
    void put(int index, const QPoint &position) override;
    void draw(const QImage &image, const QPoint &position) override;
    // Composed by the app into the frame, as the toolkit's painter composes.
    bool drawsMasked() const override { return true; }
    void drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity) override;
    void flush() override;

private:
    struct Ring;

    // The toolkit destroys the panel's surface (the window hides): the
    // subsurface goes first, and the next show() makes one on the next.
    void forgetParent();

    WaylandPanelOverlay(const Globals &globals, QWindow &panel, int scale);
    // Copies `image` into the frame at `position` of the area, replacing
    // what was there.
    void replace(const QImage &image, const QPoint &position);

    const Globals m_globals;
    const QPointer<QWindow> m_panel;
    const int m_scale;
    wl_surface *m_surface = nullptr;
    wl_surface *m_parent = nullptr;
    wl_subsurface *m_subsurface = nullptr;
    // The frame, over surfaceArea(); the area lies at m_offset within it.
    QImage m_frame;
    QPoint m_offset;
    // What show() was given, and a masked layer, kept between frames.
    QImage m_background;
    QImage m_layer;
    OverlayPictures<QImage> m_pictures;
    std::unique_ptr<Ring> m_ring;
    bool m_shown = false;
    bool m_changed = false;
};
