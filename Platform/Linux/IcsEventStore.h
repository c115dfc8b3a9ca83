#pragma once

#include "Platform/EventStore.h"
#include "Support/Observers.h"
#include "Support/Worker.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include <atomic>
#include <memory>

// Calendars kept as iCalendar data, read with libical. Every "*.ics" file
// and every vdir folder (a folder of ".ics" files, one item each, with
// optional "displayname" and "color" files, as CalDAV sync tools write them)
// in the calendars folder is one calendar; so is each extra file that exists
// (the desktop's local calendar). A folder that holds vdir folders and no
// items of its own is an account: each folder in it is a calendar whose
// source is the account folder's name. A calendar's identifier is its path.
//
// Access is readability: full access when the calendars folder or an extra
// file can be read, denied when one exists but none can be read, not
// determined when none exists; asking for access makes the calendars folder.
// The files are watched; changes, coalesced over a short moment, reach the
// observers.
//
// A load reads every file once, on a worker thread, through ICalendarReader:
// a calendar that exceeds the reader's budget for repeating events is left
// out of the events with one log line; the other calendars still show.
class IcsEventStore final : public EventStore {
public:
    IcsEventStore(QString calendarsFolder, QStringList extraFiles);
    ~IcsEventStore() override;

    // "quib/calendars" in the user's data folder.
    static QString calendarsFolder(const QString &dataFolder);
    // The desktop's local calendar file in the user's data folder.
    static QStringList extraFiles(const QString &dataFolder);

    AuthorizationStatus authorizationStatus() const override;
    void requestFullAccess(std::function<void()> done) override;
    // The calendars folder.
    QString location() const override { return m_folder; }
    void load(const QDateTime &start, const QDateTime &end, const QSet<QString> &leftOutCalendarIdentifiers, std::function<void(Snapshot)> done) override;
    [[nodiscard]] Subscription observeChanges(std::function<void()> handler) override;

    // How many files the loads have parsed so far.
    int parsedFiles() const { return m_parsedFiles->load(); }

private:
    void watch();

    QString m_folder;
    QStringList m_extraFiles;
    QFileSystemWatcher m_watcher;
    QTimer m_coalesce;
    Observers<> m_observers;
    // Shared with the loads, which may outlive the store.
    std::shared_ptr<std::atomic<int>> m_parsedFiles = std::make_shared<std::atomic<int>>(0);
    // Last member: its destruction tells the running load to stop, and drops
    // its answer, before anything else goes.
    Worker m_worker{QStringLiteral("quib.calendar.load")};
};
