#pragma once

class ConnectionSource;

// The app's own Wayland objects through the compositor's going and coming
// back. They live on the toolkit's connection (Qt's "wayland" platform),
// which fails when the compositor ends. Where the session survives that
// (KWin's wrapper keeps the socket and starts KWin again), the toolkit
// connects again in place, where it reconnects (QT_WAYLAND_RECONNECT, Qt 6.6
// on): the app's objects on the failed connection are dropped at the first
// sign of the failure, before the toolkit connects again, and made again
// once its new connection works. Where no compositor listens any more, the
// session has ended and the app quits, before the toolkit ends the process
// from under it.
//
// The failure is seen several times, by the app's dispatch at each turn of
// the event loop and by the toolkit: it is dropped and logged once.
//
// A pure state machine: the window server tells it what happens (its public
// calls), and it answers through the source. Main thread only.
class ConnectionLifecycle final {
public:
    enum class State {
        // The app's objects are on a connection that works.
        connected,
        // The connection failed; the app's objects are gone, and come back
        // with the toolkit's next connection.
        lost,
        // The compositor is gone for good; the app quits.
        ended,
    };

    explicit ConnectionLifecycle(ConnectionSource &source);

    // The connection failed with `error` (an errno), as the app's dispatch
    // found.
    void failed(int error);
    // The toolkit is about to handle the failure of its connection
    // (`error`): connect again, or end the process. Whether it may; while
    // it may not, the app quits.
    [[nodiscard]] bool toolkitMayHandleFailure(int error);
    // The toolkit's connection works (a new one, after a failure).
    void toolkitConnected();

    State state() const { return m_state; }

private:
    ConnectionSource &m_source;
    State m_state = State::connected;
};
