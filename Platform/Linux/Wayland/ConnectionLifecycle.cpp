#include "Platform/Linux/Wayland/ConnectionLifecycle.h"

#include "Platform/Linux/Wayland/ConnectionSource.h"
#include "Support/Log.h"

#include <cstring>

ConnectionLifecycle::ConnectionLifecycle(ConnectionSource &source)
    : m_source(source)
{
}

void ConnectionLifecycle::failed(int error)
{
    if (m_state != State::connected)
        return;
    m_state = State::lost;
    qCWarning(lcWayland, "Quib: the Wayland connection failed (%s); the panels wait for the compositor to come back", std::strerror(error));
    m_source.drop();
}

bool ConnectionLifecycle::toolkitMayHandleFailure(int error)
{
    failed(error);
    if (m_state == State::ended)
        return false;
    if (m_source.compositorCanReturn())
        return true;
    m_state = State::ended;
    qCInfo(lcWayland, "Quib: no compositor to come back; the session has ended, and Quib with it");
    m_source.end();
    return false;
}

void ConnectionLifecycle::toolkitConnected()
{
    if (m_state != State::lost)
        return;
    m_state = State::connected;
    qCInfo(lcWayland, "Quib: the compositor is back; the panels return");
    m_source.build();
}
