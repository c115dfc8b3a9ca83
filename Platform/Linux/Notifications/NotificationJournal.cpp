#include "Platform/Linux/Notifications/NotificationJournal.h"

#include "Platform/Linux/Notifications/NotificationBusMonitor.h"
#include "Platform/Linux/Notifications/NotificationStore.h"
#include "Platform/Linux/Notifications/NotificationText.h"
#include "Platform/PropertyList.h"
#include "Platform/Workspace.h"
#include "Support/DesktopEntryIdentifier.h"
#include "Support/Log.h"
#include "Support/Worker.h"

#include <QDateTime>

#include <chrono>

namespace {

// The journal's end waits this long for the writes queued before it: a
// write waits at most a second for another writer's lock (NotificationStore),
// and a disk that hangs never holds the quit.
constexpr std::chrono::milliseconds writesAtTheEnd{2000};

} // namespace

struct NotificationJournal::Private {
    const Workspace &workspace;
    const std::function<void()> recorded;
    // Used by the writer's works alone, one at a time, and shared with them:
    // a write still running when the end stops waiting goes on with it.
    const std::shared_ptr<NotificationStore> store;
    // Made after the writer, ended first: nothing reaches the writer after it.
    std::unique_ptr<NotificationBusMonitor> monitor;
    // Declared last, destroyed first: what it reports after the journal has
    // gone is dropped with it.
    Worker writer{QStringLiteral("quib.notif.write")};

    Private(const Workspace &workspace, const QString &busAddress, const QString &path, std::function<void()> recorded)
        : workspace(workspace)
        , recorded(std::move(recorded))
        , store(std::make_shared<NotificationStore>(path))
    {
        // The database exists from the start, so a reader can open it before
        // the first notification. A failure is logged, and the next write
        // tries again.
        writer.run([store = store] { return store->open(); }, [this](bool opened) { report(opened); });
        // Both go through the main thread, so the writer learns a call's id
        // after its record.
        monitor = std::make_unique<NotificationBusMonitor>(
            busAddress, [this](const Call &call, const QByteArray &key) { record(call, key); },
            [this](const QByteArray &key, quint32 id) { writer.run([store = store, key, id] { store->answered(key, id); }); });
    }

    ~Private()
    {
        monitor.reset();
        if (!writer.waitForDone(writesAtTheEnd))
            qCWarning(lcAlerts, "Quib: the notification journal ends while a write still runs; the writes after it are lost");
    }

    // On the main thread: the sender's identity, then the write.
    void record(const Call &call, const QByteArray &key)
    {
        const QString app = identifier(call, workspace);
        const QByteArray data = payload(call);
        const double delivered = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        writer.run([store = store, app, data, delivered, key, replacesId = call.replacesId] { return store->write(app, data, delivered, replacesId, key); },
                   [this](bool committed) { report(committed); });
    }

    // After a commit: a reader on the main thread's word sees what was
    // written.
    void report(bool committed)
    {
        if (committed)
            recorded();
    }
};

NotificationJournal::NotificationJournal(const Workspace &workspace, const QString &busAddress, const QString &path, std::function<void()> recorded)
    : d(std::make_unique<Private>(workspace, busAddress, path, std::move(recorded)))
{
}

NotificationJournal::~NotificationJournal() = default;

bool NotificationJournal::isWatching() const
{
    return d->monitor->isWatching();
}

QString NotificationJournal::identifier(const Call &call, const Workspace &workspace)
{
    // Both names are the sender's to choose: a hint that cannot be an
    // entry's id ("../../tmp/x", kilobytes long) names nothing.
    const QString hinted = call.desktopEntry.endsWith(u".desktop") ? call.desktopEntry.chopped(8) : call.desktopEntry;
    if (DesktopEntryIdentifier::isValid(hinted.toStdString()))
        return hinted;
    if (!call.appName.isEmpty() && workspace.urlForApplication(call.appName))
        return call.appName;
    if (const auto application = workspace.runningApplication(call.processIdentifier))
        return application->bundleIdentifier;
    return NotificationText::kept(call.appName);
}

QByteArray NotificationJournal::payload(const Call &call)
{
    plist_t request = plist_new_dict();
    plist_dict_set_item(request, "titl", plist_new_string(call.summary.toUtf8().constData()));
    plist_dict_set_item(request, "body", plist_new_string(call.body.toUtf8().constData()));
    const PropertyList::Node root(plist_new_dict());
    plist_dict_set_item(root.get(), "req", request);
    return PropertyList::write(root.get(), PropertyList::Format::binary);
}
