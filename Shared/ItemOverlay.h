#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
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
// (drawFrame). While the item moves, while a graphics effect (a blur, a
// shadow) is on it or on an item that holds it, or where the window system
// offers no overlay, the scene draws it. The item reports its paints
// (sceneRepainted) and draws nothing of its own while the background is taken
// (isCapturing).
class ItemOverlay {
public:
    explicit ItemOverlay(QGraphicsItem &item);
    virtual ~ItemOverlay();
    ItemOverlay(const ItemOverlay &) = delete;
    ItemOverlay &operator=(const ItemOverlay &) = delete;

    // Shows the item's present frame through the overlay; false when the
    // scene must draw it: the item moved since the last frame, or it cannot
    // be shown this way where it stands.
    bool present();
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

protected:
    // Where the item stands in its overlay, and what lies beneath it.
    struct Geometry {
        // The overlay's area in the window, whole device pixels around the
        // item.
        QRect area;
        // The item's origin within the area (device pixels).
        QPointF origin;
        double devicePixelRatio = 1;
        double opacity = 1;
        QImage background;
        // The panel's, for drawing as the scene does.
        QPainter::RenderHints renderHints;
    };
    // What frames draw from is made again for `geometry` (a new background,
    // place within the pixels or opacity); false when the item cannot be
    // drawn this way.
    virtual bool prepare(const Geometry &geometry) = 0;
    // Draws the present frame (prepared for `geometry`) into `overlay`.
    virtual void drawFrame(PanelOverlay &overlay, const Geometry &geometry) = 0;

private:
    struct Placement {
        QWindow *window = nullptr;
        // The window system's window behind it, which the toolkit may make
        // anew for the same window.
        WId windowId = 0;
        // The item's origin in device pixels of the window.
        QPointF origin;
        double devicePixelRatio = 1;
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
    std::optional<Placement> placement() const;
    // Takes the background and shows the overlay over it.
    bool show(const Placement &placement);
    // What the scene draws in `area` (device pixels) without the item.
    QImage capture(const QRect &area, double devicePixelRatio);

    QGraphicsItem &m_item;
    std::unique_ptr<PanelOverlay> m_overlay;
    // The window the overlay was asked of, whether or not it gave one.
    QPointer<QWindow> m_overlayWindow;
    WId m_overlayWindowId = 0;
    std::optional<Placement> m_lastPlacement;
    std::optional<Geometry> m_geometry;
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
