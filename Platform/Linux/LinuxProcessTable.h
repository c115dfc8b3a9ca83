#pragma once

#include "Platform/ProcessTable.h"

#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

// The processes of a Linux desktop: /proc for processes and parents,
// application identity from the XDG desktop entries (read as GLib reads
// them: KeyFile). Plain C++, so the command words use it without loading Qt
// or GLib.
//
// A process belongs to an application when, in this order: it is this app's
// own executable; the launcher recorded the desktop file in its environment
// (GIO_LAUNCHED_DESKTOP_FILE with its pid); systemd placed it in the
// application's scope (app-…-<id>-<n>.scope); or its executable's name is the
// one the desktop entry runs (Exec, TryExec or StartupWMClass). The first
// three look up one entry by its id; the last needs every entry's programs,
// which are kept in a cache file and read again from the entries only when a
// folder of entries changed.
class LinuxProcessTable final : public ProcessTable {
public:
    explicit LinuxProcessTable(std::string programCache = programCachePath());
    // $XDG_CACHE_HOME/quib/desktop-programs.cache
    static std::string programCachePath();

    struct Entry {
        std::string id;
        std::string path;
        std::string name;
        bool isRegular = false;

        bool operator==(const Entry &) const = default;
    };

    // Entries are read as outside files (regular files only, never waited
    // on), of at most this size: far above any real one.
    static constexpr std::size_t largestDesktopEntry = 1024 * 1024;
    // How many looked-up entries are kept: far more than the applications
    // a desktop runs at once.
    static constexpr std::size_t keptEntries = 256;

    std::optional<Application> application(long pid) const override;
    std::optional<long> parent(long pid) const override;

    // The installed entry with that id (without ".desktop"); none for an id
    // that is no entry's.
    std::optional<Entry> entry(const std::string &id) const;
    std::optional<Entry> entryForProcess(long pid) const;

    // The application id in a line of /proc/<pid>/cgroup whose last part is
    // the scope systemd gave an application ("app-[launcher-]<id>-<hex
    // number>.scope", the id's dashes written "\x2d"); none for another.
    static std::optional<std::string> scopeApplication(std::string_view line);

private:
    using KeptEntries = std::list<std::pair<std::string, std::optional<Entry>>>;

    void loadPrograms() const;
    void scanPrograms() const;
    // The kept lookup of `id`, now the most recent; none when it is not kept.
    const std::optional<Entry> *keptEntry(const std::string &id) const;
    // Keeps the lookup of `id` as the most recent, letting the oldest go
    // past the bound.
    void keepEntry(const std::string &id, std::optional<Entry> entry) const;

    const std::string m_programCache;
    mutable std::optional<std::string> m_ownExecutable;
    // Entries looked up by id, the most recently used first; none for an id
    // without an entry. Bounded: other programs' notifications may name
    // endless distinct ids.
    mutable KeptEntries m_entries;
    mutable std::unordered_map<std::string, KeptEntries::iterator> m_entriesById;
    mutable bool m_programsLoaded = false;
    // Executable names and window classes (lower case) to desktop ids.
    mutable std::map<std::string, std::string> m_idsByProgram;
};
