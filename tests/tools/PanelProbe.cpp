// One of the app's panels, black, 190 × 32 at the top centre of the first
// screen, shown and hidden as its input says: "show" and "hide", one a line.
// Runs on the platform the environment names, with the window server of
// that platform: on "wayland", a layer surface of the compositor's. Prints
// "ready" once it takes commands; ends when its input closes.

#include "InputLines.h"
#include "Platform/Linux/Wayland/WaylandWindowServer.h"
#include "Shared/Panel.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainterPath>
#include <QProperty>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    WaylandWindowServer windowServer;
    QProperty<bool> hasCompositor(true);

    const QSize size(190, 32);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame(QPoint(screen.center().x() + 1 - size.width() / 2, screen.top()), size);
    QGraphicsScene scene(QRectF(QPointF(), size));
    scene.addRect(QRectF(QPointF(), size), Qt::NoPen, Qt::black);
    Panel panel(frame, &scene, windowServer, &hasCompositor, Panel::Input::silhouette);
    QPainterPath silhouette;
    silhouette.addRect(QRectF(QPointF(), size));
    panel.setSilhouette(silhouette);

    const auto input = readInputLines([&panel](const QByteArray &line) {
        if (line == "show")
            panel.show();
        else if (line == "hide")
            panel.hide();
        else
            std::fprintf(stderr, "quib-panel-probe: no command \"%s\"\n", line.constData());
    });
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}
