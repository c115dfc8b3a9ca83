#pragma once

#include "Platform/Linux/X11/PresentClock.h"
#include "Platform/Linux/X11/XcbConnection.h"
#include "Support/Lifetime.h"
#include "Support/MonotonicTime.h"

#include <xcb/present.h>
#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <optional>

// The refreshes of the panels' windows, learnt on the app's own connection
// (whose events the main thread reads) through the Present extension: one
// clock a panel window, shared by the overlays in it (the waveform's and
// the song line's in the open panel), whose windows are on the same screen.
// A refresh is asked for on the panel's window itself (PresentNotifyMSC),
// to which nothing is presented: the answer comes alone, one wake-up,
// where the overlays' windows would also report each frame shown at that
// refresh. Main thread only.
class PresentClocks {
public:
    // The clock of one panel window.
    class Clock {
    public:
        const PresentClock &refreshes() const { return m_refreshes; }

    private:
        friend class PresentClocks;

        explicit Clock(xcb_window_t window)
            : m_window(window)
        {
        }

        const xcb_window_t m_window;
        PresentClock m_refreshes;
        // The selection of the window's completion events while a refresh
        // is asked for, and since when.
        xcb_present_event_t m_selection = XCB_NONE;
        std::optional<MonotonicTime> m_asked;
        quint32 m_serial = 0;
    };

    // `app` outlives the clocks.
    explicit PresentClocks(XcbConnection &app);
    ~PresentClocks();
    PresentClocks(const PresentClocks &) = delete;
    PresentClocks &operator=(const PresentClocks &) = delete;

    // Whether the server offers Present on the app's connection: false
    // until it has answered.
    bool isOffered() const { return m_events.has_value(); }
    // The clock of `panel`, a window the server has made; the same for
    // every caller while one of them holds it.
    std::shared_ptr<Clock> clockOf(xcb_window_t panel);
    // Asks for a refresh of `clock`'s window where one is due (PresentClock)
    // and none is awaited, never waiting for the answer; the window still
    // exists.
    void keepTime(Clock &clock, MonotonicTime now);

private:
    void handle(const xcb_generic_event_t &event);

    XcbConnection &m_app;
    // The extension's major opcode on the app's connection, once the server
    // has answered there.
    std::optional<quint8> m_events;
    std::map<xcb_window_t, std::weak_ptr<Clock>> m_clocks;
    quint32 m_serial = 0;
    XcbConnection::HandlerId m_handler = 0;
    // Declared last, destroyed first: no answer reaches clocks that went.
    Lifetime m_lifetime;
};
