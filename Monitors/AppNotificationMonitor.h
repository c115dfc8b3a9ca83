#pragma once

#include "Support/RepeatingTimer.h"
#include "Support/Subscription.h"
#include "Support/Worker.h"

#include <QBindable>
#include <QHash>
#include <QList>
#include <QObject>
#include <QProperty>
#include <QPropertyNotifier>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class NotificationDatabaseReader;

// Shows other applications' notifications as notch banners. Each time the
// journal reports a record it reads the notification database (read-only,
// on a Worker of its own) for records newer than its cursor, and turns the
// newest of them into banners, subject to the user's settings and the
// active Focus.
class AppNotificationMonitor : public QObject {
    Q_OBJECT
public:
    // The journal of this process is not the file's only possible writer:
    // a Quib of the same user in another session (another login, a nested
    // desktop: another session bus, so both hold the app's name) shares the
    // data folder and writes the same file, and nothing tells this process.
    // Its records are read at this journal's next report, or at the latest
    // by this poll. A banner is for what just happened, so a later one is
    // of little use, and another session's notifications are rare; a
    // minute keeps the idle app asleep (three wake-ups a minute) and still
    // shows them while they are news.
    static constexpr double otherWritersPollInterval = 60.0;
    static constexpr int banneredAppsPerPoll = 3;

    // An application with notifications in the database that is installed.
    struct KnownApp {
        QString id;
        QString name;
        bool operator==(const KnownApp &) const = default;
    };

    // The name of the active Focus, or none.
    using FocusName = std::function<std::optional<QString>()>;

    // Reads at once, and then at each of the journal's reports, the
    // database the journal writes in the user's data folder. `focusName`
    // empty: no Focus is known.
    AppNotificationMonitor(AppModel &model, FocusName focusName);
    // The same, of the database at `path`.
    AppNotificationMonitor(AppModel &model, FocusName focusName, const QString &path);
    ~AppNotificationMonitor() override;

    // The database could be opened at the last attempt.
    bool hasAccess() const { return m_hasAccess.value(); }
    QBindable<bool> bindableHasAccess() { return &m_hasAccess; }
    // Sorted by name.
    QList<KnownApp> knownApps() const { return m_knownApps.value(); }
    QBindable<QList<KnownApp>> bindableKnownApps() { return &m_knownApps; }

    // One poll: opens the database when needed and reads new records. Asked
    // while a poll runs, it runs again after that one, since the record
    // that asked may have landed after that poll's read.
    void tick();
    // Filters one notification of application `app` and shows its banner.
    void show(const QString &app, const QByteArray &data);
    // The application's real identifier (its letter case may differ from
    // the database's), or `app` when it is not installed.
    QString realBundleID(const QString &app);

    // Writes the newest records to "/tmp/quib-notifrecent.txt".
    void debugDumpRecent();

Q_SIGNALS:
    // A poll finished, its banners are shown and no other poll is asked.
    void polled();

private:
    struct Poll;
    void finish(const Poll &poll);
    void loadKnownApps(const QStringList &identifiers);

    AppModel &m_model;
    const FocusName m_focusName;
    const QString m_path;
    QProperty<bool> m_hasAccess{false};
    QProperty<QList<KnownApp>> m_knownApps;
    QHash<QString, QString> m_bundleIDs;
    bool m_isPolling = false;
    bool m_pollsAgain = false;
    RepeatingTimer m_timer;
    // Used by m_reads' works alone, and shared with them: a read still
    // running as the monitor goes ends with it.
    const std::shared_ptr<NotificationDatabaseReader> m_reader;
    QPropertyNotifier m_switchNotifier;
    // The journal's reports call tick().
    Subscription m_records;
    // Declared last, destroyed first: no poll's result comes back after.
    Worker m_reads{QStringLiteral("quib.notif.read")};
};
