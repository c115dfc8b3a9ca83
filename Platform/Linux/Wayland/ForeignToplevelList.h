#pragma once

#include <QSet>

#include <cstdint>

class ToplevelReports;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

// Every program's toplevel windows as a wlroots compositor lists them
// (zwlr_foreign_toplevel_manager_v1; KWin does not offer it), read into the
// reports: each toplevel's states and the outputs it is on, which take
// effect together at the toplevel's `done`. Its events come on the queue of
// the registry it is bound from and are dispatched with it. Main thread
// only.
class ForeignToplevelList {
public:
    explicit ForeignToplevelList(ToplevelReports &reports);
    ~ForeignToplevelList();
    ForeignToplevelList(const ForeignToplevelList &) = delete;
    ForeignToplevelList &operator=(const ForeignToplevelList &) = delete;

    // Binds the list that `registry` announced as the global `name`.
    void bind(wl_registry *registry, uint32_t name, uint32_t version);
    bool isBound() const { return m_manager != nullptr; }

private:
    struct Listeners;

    void add(zwlr_foreign_toplevel_handle_v1 *toplevel);
    void closed(zwlr_foreign_toplevel_handle_v1 *toplevel);
    void finished();

    ToplevelReports &m_reports;
    zwlr_foreign_toplevel_manager_v1 *m_manager = nullptr;
    QSet<zwlr_foreign_toplevel_handle_v1 *> m_toplevels;
};
