#pragma once

#include "Platform/Linux/Wayland/FullscreenOutputs.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>

#include <cstdint>

// How KWin's list of windows (org_kde_plasma_window_management) tells of a
// window, read into FullscreenOutputs, whose rule decides. Where it differs
// from the wlroots list: the states come as one set of flags; no output is
// named, only the window's frame in the desktop's coordinates, so a window
// is on the outputs its frame overlaps; and nothing groups a change's
// events, so each takes effect at once, except the first burst, which ends
// with `initial_state`. Windows and outputs are keys the caller chooses.
class PlasmaWindowStates {
public:
    using Key = FullscreenOutputs::Key;

    struct Output {
        Key key;
        // In the desktop's coordinates.
        QRect frame;
    };

    // The protocol's state flags this reads.
    enum Flag : uint32_t {
        active = 1u << 0,
        minimized = 1u << 1,
        fullscreen = 1u << 3,
    };

    explicit PlasmaWindowStates(FullscreenOutputs &outputs)
        : m_outputs(outputs)
    {
    }

    [[nodiscard]] FullscreenOutputs::Change setFlags(Key window, uint32_t flags);
    // The window's frame among `outputs`, the screens' now.
    [[nodiscard]] FullscreenOutputs::Change setFrame(Key window, const QRect &frame, const QList<Output> &outputs);
    // The window's first burst of events has come.
    [[nodiscard]] FullscreenOutputs::Change initialStateDone(Key window);
    // The window is gone.
    [[nodiscard]] FullscreenOutputs::Change unmapped(Key window);

private:
    // What the window's last events changed, in effect once it has told
    // its initial state.
    FullscreenOutputs::Change changed(Key window);

    FullscreenOutputs &m_outputs;
    QSet<Key> m_initialized;
    // The outputs each window was last said to be on.
    QHash<Key, QSet<Key>> m_on;
};
