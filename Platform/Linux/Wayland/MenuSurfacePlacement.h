#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where a Wayland compositor's layer shell puts the window of one of the
// app's menus: exactly where the toolkit placed it (the desktop's global
// coordinates), since the toolkit maps pointer positions in the menu to the
// desktop by that place and places submenus beside it. The outputs' frames
// are in the order the compositor's outputs are listed.
struct MenuSurfacePlacement {
    // The output that holds the menu's top-left corner, or else the one that
    // shows most of it; none when no output shows any of it (the compositor
    // then chooses one).
    std::optional<qsizetype> output;
    // Anchored to the output's top and left edges, this far from them.
    QPoint margins;
    QSize size;

    bool operator==(const MenuSurfacePlacement &) const = default;

    static MenuSurfacePlacement forMenu(const QRect &frame, const QList<QRect> &outputs);
};
