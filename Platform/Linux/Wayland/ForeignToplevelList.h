#pragma once

#include "Platform/Linux/Wayland/FullscreenOutputs.h"
#include "Support/Observers.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

// Every program's toplevel windows as a compositor lists them
// (zwlr_foreign_toplevel_manager_v1; wlroots compositors offer it, KWin does
// not): which screens show a full-screen window, and the moments that
// changes or another window becomes the active one. Its events come on the
// queue of the registry it is bound from and are dispatched with it; the
// observers hear of a change on a later turn of the event loop, outside
// that dispatch. Main thread only.
class ForeignToplevelList {
public:
    ForeignToplevelList();
    ~ForeignToplevelList();
    ForeignToplevelList(const ForeignToplevelList &) = delete;
    ForeignToplevelList &operator=(const ForeignToplevelList &) = delete;

    // Binds the list that `registry` announced as the global `name`.
    void bind(wl_registry *registry, uint32_t name, uint32_t version);
    // Lets the list bound go, with its toplevels: the screens' states are
    // unknown until the next bind(). Its connection may have failed.
    void unbind();

    // The identifiers of the screens that show a full-screen window; none
    // while no list is bound.
    std::optional<QSet<QString>> fullscreenDisplayIdentifiers() const;

    [[nodiscard]] Subscription observeActivation(std::function<void()> handler) { return m_activation.add(std::move(handler)); }
    [[nodiscard]] Subscription observeFullscreenStates(std::function<void()> handler) { return m_fullscreenStates.add(std::move(handler)); }

private:
    struct Listeners;

    void add(zwlr_foreign_toplevel_handle_v1 *toplevel);
    void closed(zwlr_foreign_toplevel_handle_v1 *toplevel);
    void finished();
    void changed(FullscreenOutputs::Change change);
    void deliver();

    zwlr_foreign_toplevel_manager_v1 *m_manager = nullptr;
    QSet<zwlr_foreign_toplevel_handle_v1 *> m_toplevels;
    FullscreenOutputs m_fullscreen;
    // What changed since the observers last heard.
    FullscreenOutputs::Change m_undelivered;
    Observers<> m_activation;
    Observers<> m_fullscreenStates;
    // Ends the delivery still queued with this list.
    QObject m_context;
};
