#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class Workspace;

// The journal of other applications' notifications: a NotificationBusMonitor
// watches the org.freedesktop.Notifications.Notify calls on the session bus,
// and each call becomes a record of the notification database
// (NotificationStore). The bus is read on a thread of its own and the
// database written on another, so neither the bus nor the main thread ever
// waits for the other; only the sender's identity is worked out on the main
// thread, where the workspace lives. The database keeps the newest
// `keptRecords` records, each text bounded (NotificationText), so its size
// is bounded too.
//
// A call that updates a notification the journal saw ("replaces_id" of a
// notification whose id the server answered) updates its record, which
// keeps its place and delivery date: it is not delivered again.
class NotificationJournal {
public:
    static constexpr int keptRecords = 500;
    // Of a title or a body, the journal keeps the first 480 user-perceived
    // characters, twice the longest text a banner shows, read from at most
    // 16 KB of the call: a call's size never matters.
    static constexpr int keptTextLength = 480;
    static constexpr int maximumTextBytes = 16 * 1024;

    // What the journal keeps of one Notify call.
    struct Call {
        QString appName;
        // The "desktop-entry" hint.
        QString desktopEntry;
        // The sender's process, 0 when the bus could not say.
        qint64 processIdentifier = 0;
        QString summary;
        // Plain text: the markup the protocol allows taken out.
        QString body;
        // The notification this call updates in place ("replaces_id"), 0
        // for a new one.
        quint32 replacesId = 0;
    };

    // Watches the bus at `busAddress` and writes to the database at `path`
    // (created with its folder when missing). `recorded` runs on the main
    // thread once the database is there and after each record committed.
    NotificationJournal(const Workspace &workspace, const QString &busAddress, const QString &path, std::function<void()> recorded);
    // Stops watching, and lets the writes already queued land: it waits for
    // them two seconds at most, and reports none of them.
    ~NotificationJournal();
    NotificationJournal(const NotificationJournal &) = delete;
    NotificationJournal &operator=(const NotificationJournal &) = delete;

    // The bus accepted the journal as a monitor and it is watching.
    bool isWatching() const;

    // The application that posted `call`: the desktop entry it names (when
    // the hint can be an entry's id), else its application name when that
    // is an installed application's identifier, else the application of
    // the sending process, else the application name as given, cut as the
    // texts are.
    static QString identifier(const Call &call, const Workspace &workspace);
    // The record's payload: a binary property list holding the texts under
    // "req" ("titl", "body").
    static QByteArray payload(const Call &call);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
