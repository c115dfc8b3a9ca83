#pragma once

#include <QObject>
#include <QPainter>
#include <QPointF>
#include <QWindow>

#include <memory>
#include <optional>

class Panel;
class PanelOverlay;
class QGraphicsItem;
class QGraphicsScene;

// What a panel gives the items of its scene that draw their frames through
// an overlay of its window (OverlayPresenter): where an item stands in the
// window, the overlay itself, and what the scene draws beneath an item. The
// panel owns it. Items are made before the panel that shows them and may
// change scenes, and a scene tells nobody when an item joins it: so an item
// asks its scene (of()), and the panel that shows the scene answers. Main
// thread only.
class OverlayHost final : public QObject {
    Q_OBJECT
public:
    // Where an item stands in the panel's window.
    struct Placement {
        QWindow *window = nullptr;
        // The window system's window behind it, which the toolkit may make
        // anew for the same window.
        WId windowId = 0;
        // The item's origin in device pixels of the window.
        QPointF origin;
        double devicePixelRatio = 1;
        bool operator==(const Placement &) const = default;
    };

    // Answers for `panel`'s scene from now on.
    explicit OverlayHost(Panel &panel);

    // The host of the one panel that shows `scene`; none where no panel, or
    // more than one, shows it.
    static OverlayHost *of(QGraphicsScene &scene);

    // None while the panel is not shown, or where `item` is drawn scaled,
    // rotated or sheared.
    std::optional<Placement> placementOf(const QGraphicsItem &item) const;
    // An overlay inside the panel's window as it is now; none where the
    // window system offers none.
    std::unique_ptr<PanelOverlay> createOverlay() const;
    // What the scene draws in `area` (device pixels of the window) at
    // `devicePixelRatio`.
    QImage render(const QRect &area, double devicePixelRatio) const;
    QPainter::RenderHints renderHints() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Panel &m_panel;
};
