#pragma once

#include "Platform/AudioSystem.h"
#include "Platform/Linux/Sound/PulseSocketWatch.h"
#include "Support/Delay.h"

#include <pulse/context.h>
#include <pulse/glib-mainloop.h>
#include <pulse/subscribe.h>

class Scheduler;

// The connection to the sound server: libpulse runs on the GLib main loop
// that Qt's event loop already is, with no threads of its own. A lost or
// refused connection is tried again for as long as the app runs (at login
// the server and the app start in any order), waiting longer each time up to
// two minutes (a server lost after it answered is first looked for every
// half second for ten seconds, as it is most often restarting); after
// `maximumAttempts` failed attempts of the growing waits the state is Failed,
// with one logged warning, until a server answers. While it waits, the
// folder of the server's socket is watched (PulseSocketWatch), and a socket
// that comes there is tried at once and then every half second for a few
// seconds (it may come before its server listens): a server started later
// is found as it starts, and while no socket is there the attempts come only
// every two minutes once the state is Failed. The state is Ready
// only once the owner says what came over the connection is in place. Main
// thread only.
class PulseConnection {
public:
    // Failed attempts after which the service is off.
    static constexpr int maximumAttempts = 5;

    class Listener {
    public:
        // The context is ready: subscribe and list.
        virtual void connected(pa_context *context) = 0;
        virtual void serverEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index) = 0;
        // The context is about to be disconnected: let go of the requests
        // on it, none of which is to settle.
        virtual void disconnecting() = 0;
        // The connection failed or ended: forget what came over it.
        virtual void lost() = 0;
        virtual void stateChanged(AudioSystem::ConnectionState state) = 0;

    protected:
        ~Listener() = default;
    };

    PulseConnection(Scheduler &scheduler, Listener &listener);
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Connects; Failed at once, with a warning, when Qt's event loop does
    // not run on GLib.
    void start();
    // Disconnects without trying again (the owner ends).
    void close();

    AudioSystem::ConnectionState state() const { return m_state; }
    // The owner has what it needs from the ready context.
    void setReady();
    // Null while there is none.
    pa_context *context() const { return m_context; }
    bool isContextReady() const;

private:
    static void onState(pa_context *context, void *userdata);
    static void onEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index, void *userdata);
    void connect();
    void lost();
    // Watches for the server's socket, unless it is watched already.
    void watchSocket();
    void setState(AudioSystem::ConnectionState state);

    Listener &m_listener;
    Delay m_retry;
    PulseSocketWatch m_socketWatch;
    pa_glib_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    AudioSystem::ConnectionState m_state = AudioSystem::ConnectionState::Connecting;
    // Failed attempts since the last ready connection, the quick ones left out.
    int m_attempts = 0;
    int m_quickRetriesLeft = 0;
};
