#pragma once

#include "Platform/Linux/Wayland/FullscreenOutputs.h"
#include "Support/Observers.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

// What the compositor's list of every program's toplevel windows tells the
// window server, whichever list it offers (ForeignToplevelList on wlroots
// compositors, PlasmaWindowList on KWin): which screens show a full-screen
// window, by FullscreenOutputs' rule with the toolkit's wl_output proxies
// as the outputs, and the moments that changes or another window becomes
// the active one. The lists feed it the compositor's events; its observers
// hear of a change on a later turn of the event loop, outside the dispatch
// of those events. Main thread only.
class ToplevelReports {
public:
    FullscreenOutputs &outputs() { return m_outputs; }
    // Whether a list is bound; a list the compositor ends changes the
    // screens' states to unknown.
    void setListed(bool listed);
    // Tells the observers of `change`, later.
    void report(FullscreenOutputs::Change change);

    // The identifiers of the screens that show a full-screen window; none
    // while no list is bound.
    std::optional<QSet<QString>> fullscreenDisplayIdentifiers() const;

    [[nodiscard]] Subscription observeActivation(std::function<void()> handler) { return m_activation.add(std::move(handler)); }
    [[nodiscard]] Subscription observeFullscreenStates(std::function<void()> handler) { return m_fullscreenStates.add(std::move(handler)); }

private:
    void deliver();

    bool m_listed = false;
    FullscreenOutputs m_outputs;
    // What changed since the observers last heard.
    FullscreenOutputs::Change m_undelivered;
    Observers<> m_activation;
    Observers<> m_fullscreenStates;
    // Ends the delivery still queued with these reports.
    QObject m_context;
};
