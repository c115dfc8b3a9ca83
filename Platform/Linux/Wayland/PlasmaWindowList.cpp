#include "Platform/Linux/Wayland/PlasmaWindowList.h"

#include "Platform/Linux/Wayland/ToplevelReports.h"
#include "Platform/Linux/Wayland/WaylandNative.h"
#include "Support/Log.h"

#include <QGuiApplication>
#include <QScreen>

#include <wayland-client.h>

#include "plasma-window-management-client-protocol.h"

#include <algorithm>

namespace {

// The newest version whose events this reads (16: the resource name, the
// last event before the client geometry of 18); from 13 on the list names
// its windows by identifiers, which this asks for them by.
constexpr uint32_t listVersion = 16;
constexpr uint32_t oldestVersion = ORG_KDE_PLASMA_WINDOW_MANAGEMENT_WINDOW_WITH_UUID_SINCE_VERSION;

// The screens' outputs and their frames now, in the desktop's coordinates,
// as the window frames are.
QList<PlasmaWindowStates::Output> screenOutputs()
{
    QList<PlasmaWindowStates::Output> outputs;
    for (QScreen *screen : QGuiApplication::screens())
        outputs.append({WaylandNative::outputOf(*screen), screen->geometry()});
    return outputs;
}

} // namespace

struct PlasmaWindowList::Listeners {
    static PlasmaWindowList &list(void *data) { return *static_cast<PlasmaWindowList *>(data); }

    // Every event up to listVersion needs a handler: libwayland calls each
    // one the compositor sends.
    static constexpr org_kde_plasma_window_management_listener manager{
        .show_desktop_changed = [](void *, org_kde_plasma_window_management *, uint32_t) {},
        // Only to versions before 13.
        .window = [](void *, org_kde_plasma_window_management *, uint32_t) {},
        .stacking_order_changed = [](void *, org_kde_plasma_window_management *, wl_array *) {},
        .stacking_order_uuid_changed = [](void *, org_kde_plasma_window_management *, const char *) {},
        .window_with_uuid = [](void *data, org_kde_plasma_window_management *, uint32_t, const char *uuid) { list(data).add(uuid); },
    };

    static constexpr org_kde_plasma_window_listener window{
        .title_changed = [](void *, org_kde_plasma_window *, const char *) {},
        .app_id_changed = [](void *, org_kde_plasma_window *, const char *) {},
        .state_changed =
            [](void *data, org_kde_plasma_window *window, uint32_t flags) { list(data).m_reports.report(list(data).m_states.setFlags(window, flags)); },
        .virtual_desktop_changed = [](void *, org_kde_plasma_window *, int32_t) {},
        .themed_icon_name_changed = [](void *, org_kde_plasma_window *, const char *) {},
        .unmapped = [](void *data, org_kde_plasma_window *window) { list(data).unmapped(window); },
        .initial_state = [](void *data, org_kde_plasma_window *window) { list(data).m_reports.report(list(data).m_states.initialStateDone(window)); },
        .parent_window = [](void *, org_kde_plasma_window *, org_kde_plasma_window *) {},
        .geometry =
            [](void *data, org_kde_plasma_window *window, int32_t x, int32_t y, uint32_t width, uint32_t height) {
                list(data).m_reports.report(list(data).m_states.setFrame(window, QRect(x, y, int(width), int(height)), screenOutputs()));
            },
        .icon_changed = [](void *, org_kde_plasma_window *) {},
        .pid_changed = [](void *, org_kde_plasma_window *, uint32_t) {},
        .virtual_desktop_entered = [](void *, org_kde_plasma_window *, const char *) {},
        .virtual_desktop_left = [](void *, org_kde_plasma_window *, const char *) {},
        .application_menu = [](void *, org_kde_plasma_window *, const char *, const char *) {},
        .activity_entered = [](void *, org_kde_plasma_window *, const char *) {},
        .activity_left = [](void *, org_kde_plasma_window *, const char *) {},
        .resource_name_changed = [](void *, org_kde_plasma_window *, const char *) {},
    };
};

PlasmaWindowList::PlasmaWindowList(ToplevelReports &reports)
    : m_reports(reports)
    , m_states(reports.outputs())
{
}

PlasmaWindowList::~PlasmaWindowList()
{
    for (org_kde_plasma_window *window : std::as_const(m_windows))
        org_kde_plasma_window_destroy(window);
    // The list has no request of its own that ends it: only the proxy goes.
    if (m_manager)
        wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_manager));
}

void PlasmaWindowList::bind(wl_registry *registry, uint32_t name, uint32_t version)
{
    if (m_manager)
        return;
    if (version < oldestVersion) {
        qCInfo(lcWayland, "Quib: KWin's list of windows is too old (version %u); full-screen windows are not reported", version);
        return;
    }
    m_manager = static_cast<org_kde_plasma_window_management *>(
        wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, std::min(version, listVersion)));
    org_kde_plasma_window_management_add_listener(m_manager, &Listeners::manager, this);
    m_reports.setListed(true);
}

void PlasmaWindowList::add(const char *uuid)
{
    org_kde_plasma_window *window = org_kde_plasma_window_management_get_window_by_uuid(m_manager, uuid);
    m_windows.insert(window);
    org_kde_plasma_window_add_listener(window, &Listeners::window, this);
}

void PlasmaWindowList::unmapped(org_kde_plasma_window *window)
{
    m_reports.report(m_states.unmapped(window));
    m_windows.remove(window);
    org_kde_plasma_window_destroy(window);
}
