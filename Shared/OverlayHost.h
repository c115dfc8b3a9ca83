#pragma once

#include "Shared/FrameClock.h"

#include <QObject>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QWindow>

#include <memory>
#include <optional>

class Panel;
class PanelOverlay;
class QGraphicsItem;
class QGraphicsScene;

// What a panel gives the items of its scene that draw their frames through
// an overlay of its window (OverlaidItem, OverlayPresenter): the panel's
// frame clock, where an item stands in the window, the overlay itself, and
// what the scene draws beneath an item. The panel owns it. Items are made
// before the panel that shows them and may change scenes, and a scene tells
// nobody when an item joins it: so an item asks its scene when it joins one
// (of()), the panel that shows the scene answers, and the host tells the
// items of its scene to ask again when it begins or stops answering. Main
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
    ~OverlayHost() override;

    // The host of the one panel that shows `scene`; none where no panel, or
    // more than one, shows it.
    static OverlayHost *of(QGraphicsScene &scene);

    // The panel's frame clock, made on `scheduler` (the app's one) when
    // first asked for.
    FrameClock &frameClock(Scheduler &scheduler);
    // Changes each time where the panel's items stand in its window may
    // have changed (the panel moved, resized, was shown or hidden, changed
    // screens or scale) so placements taken before are asked again.
    quint64 generation() const { return m_generation; }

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
    // The items of the panel's scene ask their scene again which host shows
    // them.
    void tellItems();
    void panelChanged();

    Panel &m_panel;
    std::unique_ptr<FrameClock> m_frameClock;
    quint64 m_generation = 0;
    // The window whose exposure is followed.
    QPointer<QWindow> m_window;
};
