#pragma once

#include "Platform/Linux/Wayland/OverlayFramePass.h"
#include "Platform/Linux/Wayland/OverlayFrameThread.h"
#include "Platform/Linux/Wayland/ShmFrameTransport.h"
#include "Platform/OverlayPictures.h"
#include "Platform/PanelOverlay.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

struct wl_subsurface;

// A surface of the app's own over part of a panel's surface, a
// desynchronised subsurface of it, so that its frames show without the
// panel's. The main thread keeps the pictures and records the frames of
// each pass, a second of them ahead (framesAhead()); the thread of the
// connection's overlays (OverlayFrameThread) composes each at its time and
// commits it through shared memory (ShmFrameTransport): a frame of a few
// pictures
// copies a few hundred bytes and is one commit, without the toolkit
// painting and without the main thread waking.
//
// The subsurface itself, its position and the commit of the panel's
// surface that applies them stay on the main thread: the toolkit builds the
// panel's next state there (a buffer attached, its damage) over several
// requests, and a commit from another thread could come between them and
// show half of it.
class WaylandPanelOverlay final : public QObject, public PanelOverlay {
    Q_OBJECT
public:
    using Globals = ShmFrameTransport::Globals;
    // A second of frames at 60 a second.
    static constexpr int keptFrames = 60;

    // On `thread`, the connection's; none when a global or the thread is
    // missing or the panel's window is no Wayland window.
    static std::unique_ptr<WaylandPanelOverlay> create(const Globals &globals, std::shared_ptr<OverlayFrameThread> thread, QWindow &panel);
    ~WaylandPanelOverlay() override;

    // At the panel's scale now; stays hidden at a fractional scale where
    // the compositor offers no viewports (the toolkit draws the animation).
    void show(const QRect &area, const QImage &background) override;
    void hide() override;
    bool isShown() const override { return m_shown; }
    // Kept as given: the frames recorded keep the pictures they were
    // recorded with.
    void setPicture(int index, const QImage &image) override;
    bool hasPicture(int index) const override { return m_pictures.find(index) != nullptr; }
    void clearPictures() override { m_pictures.clear(); }
    void put(int index, const QPoint &position) override;
    void draw(const QImage &image, const QPoint &position) override;
    // Composed by the app into the frame, as the toolkit's painter composes.
    bool drawsMasked() const override { return true; }
    void drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity) override;
    int framesAhead() const override { return keptFrames; }
    void beginFrame(MonotonicTime at) override;
    void flush() override;

private:
    // Where the overlay shows now.
    struct Placement {
        QRect covered;
        SurfaceScale scale;
        QImage background;

        bool operator==(const Placement &) const = default;
    };

    WaylandPanelOverlay(const Globals &globals, std::shared_ptr<OverlayFrameThread> thread, QWindow &panel);
    // The toolkit destroys the panel's surface (the window hides): the
    // subsurface goes first, and the next show() makes one on the next.
    void forgetParent();
    // Makes the overlay's surface a subsurface of `parent` where it is not
    // yet, at `position` (points); takes effect with the parent's next
    // commit, which this sends.
    void placeOn(wl_surface *parent, const QPoint &position);
    // What the thread is handed at the next flush, or at once.
    void handOver();

    const Globals m_globals;
    const QPointer<QWindow> m_panel;
    OverlayPictures<QImage> m_pictures;
    OverlayFramePass m_pass;
    // Changes not handed over yet: a placement waits for the frames drawn
    // over it, so that the background alone does not show between them.
    std::vector<OverlayFrameThread::Change> m_changes;
    std::optional<Placement> m_placement;
    wl_surface *m_parent = nullptr;
    wl_subsurface *m_subsurface = nullptr;
    std::optional<QPoint> m_position;
    bool m_shown = false;
    // Held by every overlay of the connection: it ends with the last one,
    // before the window server's globals go.
    const std::shared_ptr<OverlayFrameThread> m_thread;
    // This overlay's number there, its surface and frames removed by the
    // destructor, after the subsurface.
    const int m_onThread;
};
