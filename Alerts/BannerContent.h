#pragma once

#include "Alerts/NotchBanner.h"

#include <QGraphicsObject>
#include <QPropertyNotifier>
#include <QStringList>

#include <optional>

class BannerCenter;
class BannerIcon;
class CloseButton;
class Workspace;

// The current banner of the banner centre in the notch opened to banner
// size: icon, title and body below the notch, a close button in the top
// right corner. A click anywhere activates the banner; the close button
// dismisses it. Draws nothing while no banner is current.
class BannerContent : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double spacing = 11;
    static constexpr double leadingPadding = 28;
    static constexpr double trailingPadding = 56;
    // Below the notch's height.
    static constexpr double topPadding = 4;
    static constexpr double closeTopPadding = 8;
    static constexpr double closeTrailingPadding = 26;
    // The lines of body the banner's size holds; a banner that shows more
    // grows by extraHeight().
    static constexpr int bodyLinesInSize = 2;

    // Where each part of a banner goes in a content of a given size.
    struct Layout {
        QRectF icon;
        QRectF title;
        // Empty for an empty body.
        QStringList bodyLines;
        QRectF body;
        QRectF closeButton;

        bool operator==(const Layout &) const = default;
    };

    // `notchHeight` is the height of the notch the banner opens below.
    BannerContent(BannerCenter &banners, Workspace &workspace, double notchHeight, QGraphicsItem *parent = nullptr);
    ~BannerContent() override;

    // The rectangle the content fills, from (0, 0).
    void setSize(const QSizeF &size);
    QSizeF size() const { return m_size; }
    // The layout of the banner on screen; none while no banner is current.
    std::optional<Layout> layout() const { return m_layout; }

    static Layout layout(const NotchBanner &banner, const QSizeF &iconSize, const QSizeF &size, double notchHeight);
    // The height `banner` needs beyond the banner's size, in a content
    // `width` wide: its lines of body past two.
    static double extraHeight(const NotchBanner &banner, double width);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    // Takes the current banner, then places its parts.
    void relayout();
    // Places the parts of the banner taken, at the icon's size.
    void place();

    BannerCenter &m_banners;
    double m_notchHeight;
    QSizeF m_size;
    std::optional<NotchBanner> m_banner;
    std::optional<Layout> m_layout;
    BannerIcon *m_icon;
    CloseButton *m_closeButton;
    QPropertyNotifier m_currentNotifier;
};
