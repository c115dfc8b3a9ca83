#pragma once

#include <QHash>
#include <QSet>

// Which outputs show a full-screen window, from what a Wayland compositor
// tells of every toplevel window in its list of them: each toplevel's states
// and the outputs it is on, changed by events that take effect together at
// the toplevel's `done`. Toplevels and outputs are keys the caller chooses
// (the addresses of its protocol objects).
//
// An output shows a full-screen window when the active toplevel is full
// screen on it. The list tells neither the stacking nor the workspaces: a
// full-screen toplevel on a workspace the output no longer shows stays on
// that output (sway keeps it there), so only the active one is known to be
// in front. A full-screen window left inactive, the focus on another output,
// is not reported; it still covers the panels' layer on its output by itself.
class FullscreenOutputs {
public:
    using Key = const void *;

    struct States {
        bool fullscreen = false;
        bool activated = false;
        bool minimized = false;
        bool operator==(const States &) const = default;
    };

    // What a change did, for the window server's observers.
    struct Change {
        // A toplevel became the active one or stopped being it.
        bool activation = false;
        // The set of full-screen outputs changed.
        bool fullscreen = false;
        bool operator==(const Change &) const = default;
    };

    // Pending until the toplevel's done().
    void setStates(Key toplevel, States states);
    void enterOutput(Key toplevel, Key output);
    void leaveOutput(Key toplevel, Key output);
    [[nodiscard]] Change done(Key toplevel);
    // The toplevel is gone, with whatever it had pending.
    [[nodiscard]] Change close(Key toplevel);

    const QSet<Key> &outputs() const { return m_fullscreen; }

private:
    struct Toplevel {
        States states;
        QSet<Key> outputs;
    };

    Toplevel &pending(Key toplevel);
    // Applies `change` to the toplevels as done and tells what it did.
    template <typename Apply>
    Change apply(Key toplevel, Apply change);
    QSet<Key> fullscreenOutputs() const;

    QHash<Key, Toplevel> m_done;
    QHash<Key, Toplevel> m_pending;
    QSet<Key> m_fullscreen;
};
