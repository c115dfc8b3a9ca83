#pragma once

#include "Platform/Linux/Wayland/PlasmaWindowStates.h"

#include <QSet>

#include <cstdint>

class ToplevelReports;
struct org_kde_plasma_window;
struct org_kde_plasma_window_management;
struct wl_registry;

// Every program's windows as KWin lists them (org_kde_plasma_window_management,
// which KWin offers only to a program whose desktop entry lists it in
// X-KDE-Wayland-Interfaces: the app's launcher entry does), read into the
// reports through PlasmaWindowStates. Its events come on the queue of the
// registry it is bound from and are dispatched with it. Main thread only.
class PlasmaWindowList {
public:
    explicit PlasmaWindowList(ToplevelReports &reports);
    ~PlasmaWindowList();
    PlasmaWindowList(const PlasmaWindowList &) = delete;
    PlasmaWindowList &operator=(const PlasmaWindowList &) = delete;

    // Binds the list that `registry` announced as the global `name`; a
    // version older than the windows' identifiers (13) is left alone.
    void bind(wl_registry *registry, uint32_t name, uint32_t version);
    bool isBound() const { return m_manager != nullptr; }

private:
    struct Listeners;

    void add(const char *uuid);
    void unmapped(org_kde_plasma_window *window);

    ToplevelReports &m_reports;
    PlasmaWindowStates m_states;
    org_kde_plasma_window_management *m_manager = nullptr;
    QSet<org_kde_plasma_window *> m_windows;
};
