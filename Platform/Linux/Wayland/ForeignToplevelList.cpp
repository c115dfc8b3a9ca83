#include "Platform/Linux/Wayland/ForeignToplevelList.h"

#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Platform/WindowServer.h"

#include <QGuiApplication>
#include <QScreen>

#include <wayland-client.h>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <algorithm>

namespace {

// Version 2 adds the full-screen state; 3 only the parent, which is unused.
constexpr uint32_t listVersion = 3;

FullscreenOutputs::States statesOf(const wl_array &array)
{
    FullscreenOutputs::States states;
    const auto *values = static_cast<const uint32_t *>(array.data);
    for (size_t i = 0; i < array.size / sizeof(uint32_t); ++i) {
        states.fullscreen = states.fullscreen || values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN;
        states.activated = states.activated || values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        states.minimized = states.minimized || values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED;
    }
    return states;
}

} // namespace

struct ForeignToplevelList::Listeners {
    static ForeignToplevelList &list(void *data) { return *static_cast<ForeignToplevelList *>(data); }

    static constexpr zwlr_foreign_toplevel_manager_v1_listener manager{
        [](void *data, zwlr_foreign_toplevel_manager_v1 *, zwlr_foreign_toplevel_handle_v1 *toplevel) { list(data).add(toplevel); },
        [](void *data, zwlr_foreign_toplevel_manager_v1 *) { list(data).finished(); },
    };

    static constexpr zwlr_foreign_toplevel_handle_v1_listener toplevel{
        [](void *, zwlr_foreign_toplevel_handle_v1 *, const char *) {},
        [](void *, zwlr_foreign_toplevel_handle_v1 *, const char *) {},
        [](void *data, zwlr_foreign_toplevel_handle_v1 *toplevel, wl_output *output) { list(data).m_fullscreen.enterOutput(toplevel, output); },
        [](void *data, zwlr_foreign_toplevel_handle_v1 *toplevel, wl_output *output) { list(data).m_fullscreen.leaveOutput(toplevel, output); },
        [](void *data, zwlr_foreign_toplevel_handle_v1 *toplevel, wl_array *states) { list(data).m_fullscreen.setStates(toplevel, statesOf(*states)); },
        [](void *data, zwlr_foreign_toplevel_handle_v1 *toplevel) { list(data).changed(list(data).m_fullscreen.done(toplevel)); },
        [](void *data, zwlr_foreign_toplevel_handle_v1 *toplevel) { list(data).closed(toplevel); },
        [](void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *) {},
    };
};

ForeignToplevelList::ForeignToplevelList() = default;

ForeignToplevelList::~ForeignToplevelList()
{
    unbind();
}

void ForeignToplevelList::unbind()
{
    for (zwlr_foreign_toplevel_handle_v1 *toplevel : std::as_const(m_toplevels)) {
        static_cast<void>(m_fullscreen.close(toplevel));
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
    }
    m_toplevels.clear();
    if (!m_manager)
        return;
    // The compositor answers with `finished`, which no longer has an object
    // to reach.
    zwlr_foreign_toplevel_manager_v1_stop(m_manager);
    wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_manager));
    m_manager = nullptr;
    changed({.activation = false, .fullscreen = true});
}

void ForeignToplevelList::bind(wl_registry *registry, uint32_t name, uint32_t version)
{
    if (m_manager)
        return;
    m_manager = static_cast<zwlr_foreign_toplevel_manager_v1 *>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, listVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &Listeners::manager, this);
}

std::optional<QSet<QString>> ForeignToplevelList::fullscreenDisplayIdentifiers() const
{
    if (!m_manager)
        return std::nullopt;
    QSet<QString> identifiers;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        // The outputs the compositor names are the ones the toolkit bound
        // for its screens: the connection has no other.
        if (!m_fullscreen.outputs().contains(WaylandNative::outputOf(*screen)))
            continue;
        if (const auto identifier = WindowServer::identifier(*screen))
            identifiers.insert(*identifier);
    }
    return identifiers;
}

void ForeignToplevelList::add(zwlr_foreign_toplevel_handle_v1 *toplevel)
{
    m_toplevels.insert(toplevel);
    zwlr_foreign_toplevel_handle_v1_add_listener(toplevel, &Listeners::toplevel, this);
}

void ForeignToplevelList::closed(zwlr_foreign_toplevel_handle_v1 *toplevel)
{
    changed(m_fullscreen.close(toplevel));
    m_toplevels.remove(toplevel);
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
}

void ForeignToplevelList::finished()
{
    // The compositor ended the list and destroyed its object: the screens'
    // states are unknown from now on.
    wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_manager));
    m_manager = nullptr;
    changed({.activation = false, .fullscreen = true});
}

void ForeignToplevelList::changed(FullscreenOutputs::Change change)
{
    const bool queued = m_undelivered.activation || m_undelivered.fullscreen;
    m_undelivered.activation = m_undelivered.activation || change.activation;
    m_undelivered.fullscreen = m_undelivered.fullscreen || change.fullscreen;
    // Outside the dispatch of the compositor's events: an observer may make
    // the toolkit talk to the compositor.
    if (!queued && (change.activation || change.fullscreen))
        QMetaObject::invokeMethod(&m_context, [this] { deliver(); }, Qt::QueuedConnection);
}

void ForeignToplevelList::deliver()
{
    const FullscreenOutputs::Change change = std::exchange(m_undelivered, {});
    if (change.fullscreen)
        m_fullscreenStates.notify();
    if (change.activation)
        m_activation.notify();
}
