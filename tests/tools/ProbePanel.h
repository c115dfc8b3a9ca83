#pragma once

#include "Shared/Panel.h"

#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainterPath>
#include <QProperty>
#include <QScreen>

// The panel the probe programs show: one of the app's panels, black,
// 190 × 32 at the top centre of the first screen, its silhouette the whole
// panel. The toolkit's application exists before it.
struct ProbePanel {
    static constexpr QSize size{190, 32};

    ProbePanel(WindowServer &windowServer, Panel::Input input)
        : scene(QRectF(QPointF(), size))
        , panel(frame(), &scene, windowServer, QBindable<bool>(&hasCompositor), input)
    {
        scene.addRect(QRectF(QPointF(), size), Qt::NoPen, Qt::black);
        QPainterPath silhouette;
        silhouette.addRect(QRectF(QPointF(), size));
        panel.setSilhouette(silhouette);
    }

    static QRect frame()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return QRect(QPoint(screen.center().x() + 1 - size.width() / 2, screen.top()), size);
    }

    QProperty<bool> hasCompositor{true};
    QGraphicsScene scene;
    Panel panel;
};
