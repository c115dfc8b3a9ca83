#pragma once

#include "Shared/OverlayDrawing.h"
#include "Shared/OverlayHost.h"
#include "Support/MonotonicTime.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QWindow>

#include <memory>
#include <optional>

class FrameClock;
class PanelOverlay;
class QGraphicsItem;

// An animated item's frames drawn through its panel's overlay while the item
// stands still on the panel (the same place in device pixels and the same
// opacity as at the frame before, no scale, not cut by a clip), bypassing the
// scene, the toolkit's painting and the backing store: what the scene draws
// beneath the item is taken once, and each frame draws only the item over it
// (OverlayDrawing). While the item moves, while a graphics effect (a blur, a
// shadow) is on it or on an item that holds it, or where the window system
// offers no overlay, the scene draws it. The panel that shows the item gives
// the overlay (OverlayHost). Where the overlay keeps frames ahead, one
// present() draws about a second of them, each for its time, and hands them
// over at the end of the frame clock's pass. Where the item stands is taken
// again only when it may have changed: the scene repainted the item, the
// item moved in the scene, or the panel changed (OverlayHost::generation()).
// OverlaidItem holds one for its item and keeps the contract below.
class OverlayPresenter {
public:
    explicit OverlayPresenter(QGraphicsItem &item);
    ~OverlayPresenter();
    OverlayPresenter(const OverlayPresenter &) = delete;
    OverlayPresenter &operator=(const OverlayPresenter &) = delete;

    // The panel that shows the item's scene, or none.
    void setHost(OverlayHost *host);
    // Shows the item's frame of `frame`, as `drawing` draws it, through the
    // overlay, with the frames after it up to `endsAt` (none: up to what
    // the overlay keeps) where the overlay keeps frames ahead, handed over
    // at the end of `clock`'s pass. Until when the frames handed over show
    // the item: `endsAt` where they reach it, else the time of the first
    // frame not drawn (`frame` itself where none is kept ahead); none when
    // the scene must draw it: the item moved since the last frame, or it
    // cannot be shown this way where it stands.
    std::optional<MonotonicTime> present(OverlayDrawing &drawing, FrameClock &clock, MonotonicTime frame, std::optional<MonotonicTime> endsAt);
    // The scene painted the item's rectangle. While frames go through the
    // overlay someone else repainted there, and what lies beneath the item
    // is taken again at the next frame (true: the frames drawn ahead are
    // stale); otherwise, or when an effect has come on, the scene draws the
    // item now, and the overlay hides.
    bool sceneRepainted();
    // The item moved in the scene, or the scene changed what it does to
    // it: where it stands is taken again at the next frame.
    void placementMayHaveChanged() { m_placementKnown = false; }
    // The scene draws the item from its next paint on, when the overlay
    // hides (so the item never vanishes in between).
    void release();
    // Hides the overlay at once: the item is no longer shown.
    void hide();
    // The scene is being drawn for the overlay's background: the item draws
    // nothing of its own.
    bool isCapturing() const { return m_capturing; }

private:
    struct Placement {
        OverlayHost::Placement inWindow;
        QSizeF size;
        double opacity = 1;
        bool operator==(const Placement &) const = default;
    };
    // An effect is on the item or on an item holding it, which only the
    // scene applies.
    bool isUnderEffect() const;
    // A clip cuts the item (a silhouette smaller than it, a holder not yet
    // laid out): the scene draws it, clipped.
    bool isCutByClip() const;
    // Where the item stands; none where the overlay cannot show it.
    std::optional<Placement> placement(const OverlayHost &host) const;
    // Takes the background and shows the overlay over it.
    bool show(OverlayHost &host, const Placement &placement, OverlayDrawing &drawing);
    // What the scene draws in `area` (device pixels) without the item.
    QImage capture(const OverlayHost &host, const QRect &area, double devicePixelRatio);

    QGraphicsItem &m_item;
    QPointer<OverlayHost> m_host;
    // Shared with the hand-over at the end of the clock's pass, which the
    // overlay may not outlive.
    std::shared_ptr<PanelOverlay> m_overlay;
    // The window the overlay was asked of, whether or not it gave one.
    QPointer<QWindow> m_overlayWindow;
    WId m_overlayWindowId = 0;
    std::optional<Placement> m_lastPlacement;
    // m_lastPlacement stands as it was taken: nothing that moves the item
    // happened since, in the host's generation below.
    bool m_placementKnown = false;
    quint64 m_hostGeneration = 0;
    std::optional<OverlayDrawing::Geometry> m_geometry;
    bool m_presenting = false;
    bool m_stale = false;
    // The placement cannot be drawn through an overlay; asked again when it
    // changes.
    bool m_unusable = false;
    bool m_capturing = false;
    // Any overlay's capture: the paints it causes are no repaints of the
    // scene (two items side by side would otherwise take each other's
    // background at every frame).
    static inline int s_captures = 0;
};
