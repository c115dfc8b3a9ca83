#include "VirtualPointer.h"

#include <QProcessEnvironment>

bool VirtualPointer::start(const QString &tool, const QStringList &arguments, const QString &waylandDisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay);
    m_process.process().setProcessEnvironment(environment);
    return m_process.start(tool, arguments) && m_process.waitForLine([](const QByteArray &line) { return line == "ready"; }, 10000).has_value();
}

bool VirtualPointer::move(const QPoint &to)
{
    return send("move", to);
}

bool VirtualPointer::click(const QPoint &at)
{
    return send("click", at);
}

bool VirtualPointer::rightClick(const QPoint &at)
{
    return send("right-click", at);
}

bool VirtualPointer::send(const QByteArray &command, const QPoint &to)
{
    const QByteArray position = QByteArray::number(to.x()) + ' ' + QByteArray::number(to.y());
    m_process.writeLine(command + ' ' + position);
    return m_process.waitForLine([&](const QByteArray &line) { return line == "moved " + position; }, 10000).has_value();
}
