#pragma once

#include <QGraphicsObject>
#include <QImage>

class Workspace;

// An application's icon in a 22-point square: the icon of its desktop
// entry, or the generic "app.fill" symbol, faint, when the workspace has
// none or until its answer comes. Asked for when the row of the
// application appears.
class AppIcon : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double side = 22;

    AppIcon(Workspace &workspace, const QString &id, QGraphicsItem *parent = nullptr);

    bool showsApplicationIcon() const { return !m_image.isNull(); }

    QRectF boundingRect() const override { return QRectF(0, 0, side, side); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QImage m_image;
};
