#include "Platform/Linux/Wayland/LayerSurfacePlacement.h"

LayerSurfacePlacement LayerSurfacePlacement::forPanel(const QRect &frame, const QList<QRect> &outputs)
{
    LayerSurfacePlacement placement;
    placement.size = frame.size();
    const QPoint topCentre(frame.x() + frame.width() / 2, frame.y());
    for (qsizetype index = 0; index < outputs.size(); ++index) {
        if (outputs[index].contains(topCentre)) {
            placement.output = index;
            break;
        }
    }
    return placement;
}

QRegion LayerSurfacePlacement::inputRegion(const QRegion &silhouette)
{
    const QRect bounds = silhouette.boundingRect();
    if (silhouette.isEmpty() || bounds.top() <= 0)
        return silhouette;
    return silhouette.united(QRect(bounds.left(), 0, bounds.width(), bounds.top()));
}
