// One of the app's panels, black, 190 × 32 at the top centre of the first
// screen, shown and hidden as its input says: "show" and "hide", one a line.
// Runs on the platform the environment names, with the window server of
// that platform: on "wayland", a layer surface of the compositor's. Prints
// "ready" once it takes commands; ends when its input closes.

#include "InputLines.h"
#include "Platform/Linux/Wayland/WaylandWindowServer.h"
#include "ProbePanel.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    WaylandWindowServer windowServer;
    ProbePanel probe(windowServer, Panel::Input::silhouette);
    Panel &panel = probe.panel;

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
