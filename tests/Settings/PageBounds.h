#pragma once

#include "Settings/AccentSlider.h"
#include "Settings/SettingsPage.h"
#include "Settings/TileSelector.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QScrollArea>
#include <QStringList>

// The controls of `page` (buttons, switches, sliders, menus, tile rows) that
// are shown but reach past the right edge of the page's visible column, each
// named by its class and accessible name or text. Empty when every control
// can be reached.
inline QStringList controlsPastTheEdge(const SettingsPage &page)
{
    QStringList outside;
    QWidget *viewport = page.scrollArea()->viewport();
    for (QWidget *control : page.findChildren<QWidget *>()) {
        const bool interactive = qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control)
                              || control->inherits("AccentSlider") || control->inherits("TileSelector");
        if (!interactive || !control->isVisibleTo(&page))
            continue;
        const QRect frame(control->mapTo(viewport, QPoint()), control->size());
        if (frame.right() > viewport->width() - 1) {
            const auto *button = qobject_cast<QAbstractButton *>(control);
            outside.append(QString::fromLatin1(control->metaObject()->className()) + u' '
                           + (control->accessibleName().isEmpty() && button ? button->text() : control->accessibleName()));
        }
    }
    return outside;
}
