#include "Platform/Linux/Sound/PulseConnection.h"

#include "Support/Log.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <pulse/error.h>

#include <algorithm>

namespace {

// The longest wait between two attempts to reach the sound server, whose
// socket is watched meanwhile where it is a local one: the attempts find a
// server elsewhere (a TCP address), or one the watch could not see.
constexpr double maximumRetrySeconds = 120.0;
// A server lost after it answered is most often restarting, which takes a
// session's sound service a few seconds: it is looked for every half second
// for ten seconds before the waits grow, so that streams started meanwhile
// are not left a while at their own level.
constexpr double quickRetrySeconds = 0.5;
constexpr int quickRetries = 20;
// A socket that has just come may be there before its server listens: the
// attempts go on every half second for five seconds.
constexpr int newSocketRetries = 10;

} // namespace

PulseConnection::PulseConnection(Scheduler &scheduler, Listener &listener)
    : m_listener(listener)
    , m_retry(scheduler)
    , m_socketWatch([this] {
        if (!m_retry.isPending())
            return;
        m_retry.cancel();
        m_quickRetriesLeft = std::max(m_quickRetriesLeft, newSocketRetries);
        connect();
    })
{
}

PulseConnection::~PulseConnection()
{
    close();
    if (m_mainloop)
        pa_glib_mainloop_free(m_mainloop);
}

void PulseConnection::start()
{
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !QByteArray(dispatcher->metaObject()->className()).contains("Glib")) {
        qCWarning(lcAudio, "Quib: the event loop does not run on GLib; microphone mute and volume are off");
        m_state = AudioSystem::ConnectionState::Failed;
        return;
    }
    m_mainloop = pa_glib_mainloop_new(nullptr);
    connect();
}

void PulseConnection::setReady()
{
    setState(AudioSystem::ConnectionState::Ready);
}

bool PulseConnection::isContextReady() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void PulseConnection::setState(AudioSystem::ConnectionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    m_listener.stateChanged(state);
}

void PulseConnection::connect()
{
    m_context = pa_context_new(pa_glib_mainloop_get_api(m_mainloop), "Quib");
    pa_context_set_state_callback(m_context, &PulseConnection::onState, this);
    pa_context_set_subscribe_callback(m_context, &PulseConnection::onEvent, this);
    // A refused connection may already have been reported through the
    // state callback, which dropped the context.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 && m_context)
        lost();
}

void PulseConnection::close()
{
    if (!m_context)
        return;
    m_listener.disconnecting();
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

void PulseConnection::lost()
{
    const QString reason = QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
    close();
    m_listener.lost();
    watchSocket();
    using State = AudioSystem::ConnectionState;
    if (m_quickRetriesLeft > 0) {
        --m_quickRetriesLeft;
        // The service stays off while a new socket is tried.
        if (m_state != State::Failed)
            setState(State::Connecting);
        m_retry.start(quickRetrySeconds, [this] { connect(); });
        return;
    }
    ++m_attempts;
    if (m_attempts >= maximumAttempts && m_state != State::Failed) {
        qCWarning(lcAudio, "Quib: no audio server (%s); microphone mute and volume are off until one starts", qPrintable(reason));
        setState(State::Failed);
    } else if (m_state != State::Failed) {
        setState(State::Connecting);
    }
    // 1, 2, 4, 8 s after the first attempts. Then, while the watch waits
    // for a socket that is not there, two minutes: the watch tells when it
    // comes. Otherwise (a socket that refuses, an address elsewhere) 16,
    // 32, 64 s, then every two minutes.
    double wait = std::min(double(1 << std::min(m_attempts - 1, 7)), maximumRetrySeconds);
    if (m_state == State::Failed && m_socketWatch.waitsForSocket())
        wait = maximumRetrySeconds;
    m_retry.start(wait, [this] { connect(); });
}

void PulseConnection::watchSocket()
{
    if (m_socketWatch.isWatching())
        return;
    const std::optional<QString> socket = PulseSocketWatch::socketPath(QProcessEnvironment::systemEnvironment());
    if (socket && !m_socketWatch.watch(*socket))
        qCDebug(lcAudio, "Quib: the sound server's socket %s cannot be watched; it is looked for at each attempt", qPrintable(*socket));
}

void PulseConnection::onState(pa_context *context, void *userdata)
{
    auto *connection = static_cast<PulseConnection *>(userdata);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        connection->m_socketWatch.stop();
        connection->m_attempts = 0;
        connection->m_quickRetriesLeft = quickRetries;
        connection->m_listener.connected(context);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        connection->lost();
        break;
    default:
        break;
    }
}

void PulseConnection::onEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index, void *userdata)
{
    static_cast<PulseConnection *>(userdata)->m_listener.serverEvent(context, type, index);
}
