#include "Platform/Linux/Wayland/MenuSurfacePlacement.h"

MenuSurfacePlacement MenuSurfacePlacement::forMenu(const QRect &frame, const QList<QRect> &outputs)
{
    MenuSurfacePlacement placement;
    placement.size = frame.size();
    qint64 mostShown = 0;
    for (qsizetype index = 0; index < outputs.size(); ++index) {
        if (outputs[index].contains(frame.topLeft())) {
            placement.output = index;
            break;
        }
        const QRect shown = outputs[index].intersected(frame);
        if (qint64(shown.width()) * shown.height() > mostShown) {
            mostShown = qint64(shown.width()) * shown.height();
            placement.output = index;
        }
    }
    if (placement.output)
        placement.margins = frame.topLeft() - outputs[*placement.output].topLeft();
    return placement;
}
