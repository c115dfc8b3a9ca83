#include "Platform/WindowServer.h"

#include "Platform/PanelOverlay.h"

#include <QMenu>
#include <QScreen>

std::optional<QString> WindowServer::identifier(const QScreen &screen)
{
    const QString name = screen.name();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

void WindowServer::showPanel(QWindow &, const QRect &, std::function<void()> show)
{
    show();
}

void WindowServer::hidePanel(QWindow &) {}

void WindowServer::popUpMenu(QMenu &menu, const QPoint &position)
{
    menu.popup(position);
}

std::unique_ptr<PanelOverlay> WindowServer::createOverlay(QWindow &)
{
    return nullptr;
}
