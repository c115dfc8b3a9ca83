#pragma once

#include "Shared/OverlayDrawing.h"
#include "Shared/OverlayHost.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QWindow>

#include <memory>
#include <optional>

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
// the overlay (OverlayHost). OverlaidItem holds one for its item and keeps
// the contract below.
class OverlayPresenter {
public:
    explicit OverlayPresenter(QGraphicsItem &item);
    ~OverlayPresenter();
    OverlayPresenter(const OverlayPresenter &) = delete;
    OverlayPresenter &operator=(const OverlayPresenter &) = delete;

    // Shows the item's present frame, as `drawing` draws it, through the
    // overlay; false when the scene must draw it: the item moved since the
    // last frame, or it cannot be shown this way where it stands.
    bool present(OverlayDrawing &drawing);
    // The scene painted the item's rectangle. While frames go through the
    // overlay someone else repainted there, and what lies beneath the item
    // is taken again at the next frame; otherwise, or when an effect has
    // come on, the scene draws the item now, and the overlay hides.
    void sceneRepainted();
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
    std::unique_ptr<PanelOverlay> m_overlay;
    // The window the overlay was asked of, whether or not it gave one.
    QPointer<QWindow> m_overlayWindow;
    WId m_overlayWindowId = 0;
    std::optional<Placement> m_lastPlacement;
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
