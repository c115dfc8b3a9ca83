#include "Notch/AppIcon.h"

#include "Platform/Symbols.h"
#include "Platform/Workspace.h"

#include <QPainter>

AppIcon::AppIcon(Workspace &workspace, const QString &id, QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    if (const auto url = workspace.urlForApplication(id)) {
        workspace.iconForApplication(*url, this, [this](QImage image) {
            m_image = std::move(image);
            update();
        });
    }
}

void AppIcon::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_image.isNull()) {
        Symbols::draw(*painter, boundingRect(), QStringLiteral("app.fill"), QColor::fromRgbF(1, 1, 1, 0.4f));
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), m_image);
    painter->restore();
}
