#include "Platform/Linux/Wayland/ToplevelReports.h"

#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Platform/WindowServer.h"

#include <QGuiApplication>
#include <QScreen>

void ToplevelReports::setListed(bool listed)
{
    if (!std::exchange(m_listed, listed) || listed)
        return;
    // The toplevels of a list that ended went with it.
    m_outputs = FullscreenOutputs();
    report({.activation = false, .fullscreen = true});
}

std::optional<QSet<QString>> ToplevelReports::fullscreenDisplayIdentifiers() const
{
    if (!m_listed)
        return std::nullopt;
    QSet<QString> identifiers;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        // The outputs the compositor names are the ones the toolkit bound
        // for its screens: the connection has no other.
        if (!m_outputs.outputs().contains(WaylandNative::outputOf(*screen)))
            continue;
        if (const auto identifier = WindowServer::identifier(*screen))
            identifiers.insert(*identifier);
    }
    return identifiers;
}

void ToplevelReports::report(FullscreenOutputs::Change change)
{
    const bool queued = m_undelivered.activation || m_undelivered.fullscreen;
    m_undelivered.activation = m_undelivered.activation || change.activation;
    m_undelivered.fullscreen = m_undelivered.fullscreen || change.fullscreen;
    // Outside the dispatch of the compositor's events: an observer may make
    // the toolkit talk to the compositor.
    if (!queued && (change.activation || change.fullscreen))
        QMetaObject::invokeMethod(&m_context, [this] { deliver(); }, Qt::QueuedConnection);
}

void ToplevelReports::deliver()
{
    const FullscreenOutputs::Change change = std::exchange(m_undelivered, {});
    if (change.fullscreen)
        m_fullscreenStates.notify();
    if (change.activation)
        m_activation.notify();
}
