#include "Platform/Linux/Wayland/ForeignToplevelList.h"

#include "Platform/Linux/Wayland/ToplevelReports.h"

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
        [](void *data, zwlr_foreign_toplevel_handle_v1 *toplevel, wl_output *output) { list(data).m_reports.outputs().enterOutput(toplevel, output); },
        [](void *data, zwlr_foreign_toplevel_handle_v1 *toplevel, wl_output *output) { list(data).m_reports.outputs().leaveOutput(toplevel, output); },
        [](void *data, zwlr_foreign_toplevel_handle_v1 *toplevel, wl_array *states) { list(data).m_reports.outputs().setStates(toplevel, statesOf(*states)); },
        [](void *data, zwlr_foreign_toplevel_handle_v1 *toplevel) { list(data).m_reports.report(list(data).m_reports.outputs().done(toplevel)); },
        [](void *data, zwlr_foreign_toplevel_handle_v1 *toplevel) { list(data).closed(toplevel); },
        [](void *, zwlr_foreign_toplevel_handle_v1 *, zwlr_foreign_toplevel_handle_v1 *) {},
    };
};

ForeignToplevelList::ForeignToplevelList(ToplevelReports &reports)
    : m_reports(reports)
{
}

ForeignToplevelList::~ForeignToplevelList()
{
    for (zwlr_foreign_toplevel_handle_v1 *toplevel : std::as_const(m_toplevels))
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
    if (m_manager) {
        // The compositor answers with `finished`, which no longer has an
        // object to reach.
        zwlr_foreign_toplevel_manager_v1_stop(m_manager);
        wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_manager));
    }
}

void ForeignToplevelList::bind(wl_registry *registry, uint32_t name, uint32_t version)
{
    if (m_manager)
        return;
    m_manager = static_cast<zwlr_foreign_toplevel_manager_v1 *>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, listVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &Listeners::manager, this);
    m_reports.setListed(true);
}

void ForeignToplevelList::add(zwlr_foreign_toplevel_handle_v1 *toplevel)
{
    m_toplevels.insert(toplevel);
    zwlr_foreign_toplevel_handle_v1_add_listener(toplevel, &Listeners::toplevel, this);
}

void ForeignToplevelList::closed(zwlr_foreign_toplevel_handle_v1 *toplevel)
{
    m_reports.report(m_reports.outputs().close(toplevel));
    m_toplevels.remove(toplevel);
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel);
}

void ForeignToplevelList::finished()
{
    // The compositor ended the list and destroyed its object: the screens'
    // states are unknown from now on.
    wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_manager));
    m_manager = nullptr;
    m_reports.setListed(false);
}
