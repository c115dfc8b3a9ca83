#pragma once

#include "LineProcess.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

// A pointer that a test tool of ours adds to a Wayland compositor through a
// protocol of the compositor's (quib-virtual-pointer for wlroots',
// quib-fake-pointer for KWin's), moved to absolute positions. The tool reads
// "move X Y", "click X Y" and "right-click X Y" lines, and answers "ready"
// once the pointer exists and "moved X Y" once the compositor has handled
// each.
class VirtualPointer {
public:
    // Starts `tool` with `arguments` on the compositor at `waylandDisplay`
    // (the socket's path); false when the pointer does not come.
    bool start(const QString &tool, const QStringList &arguments, const QString &waylandDisplay);
    // Moves it to `to` and waits (bounded) until the compositor has handled
    // the move; false when it has not.
    bool move(const QPoint &to);
    // Moves it to `at` and clicks the left or the right button there, the
    // same way.
    bool click(const QPoint &at);
    bool rightClick(const QPoint &at);

private:
    bool send(const QByteArray &command, const QPoint &at);

    LineProcess m_process;
};
