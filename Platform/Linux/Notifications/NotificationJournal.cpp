#include "Platform/Linux/Notifications/NotificationJournal.h"

#include "Platform/Linux/Notifications/NotificationBusMonitor.h"
#include "Platform/Linux/Notifications/NotificationStore.h"
#include "Platform/Linux/Notifications/NotificationText.h"
#include "Platform/PropertyList.h"
#include "Platform/Workspace.h"
#include "Support/DesktopEntryIdentifier.h"

#include <QDateTime>
#include <QObject>
#include <QThread>

struct NotificationJournal::Private {
    const Workspace &workspace;
    const std::function<void()> recorded;
    // Lives on the main thread, where `recorded` runs; what the writer
    // reports after the journal has gone is dropped with it.
    QObject reporter;
    // Used on writerThread alone, as is its database connection.
    NotificationStore store;
    QThread writerThread;
    // Lives on writerThread.
    QObject *writer = new QObject;
    // Made last, ended first: nothing reaches the writer after it.
    std::unique_ptr<NotificationBusMonitor> monitor;

    Private(const Workspace &workspace, const QString &busAddress, const QString &path, std::function<void()> recorded)
        : workspace(workspace)
        , recorded(std::move(recorded))
        , store(path)
    {
        writerThread.setObjectName(QStringLiteral("quib-journal-writer"));
        writer->moveToThread(&writerThread);
        writerThread.start();
        // The database exists from the start, so a reader can open it before
        // the first notification. A failure is logged, and the next write
        // tries again.
        QMetaObject::invokeMethod(
            writer,
            [this] {
                if (store.open())
                    report();
            },
            Qt::QueuedConnection);
        // Both go through the main thread, so the writer learns a call's id
        // after its record.
        monitor = std::make_unique<NotificationBusMonitor>(
            busAddress, [this](const Call &call, const QByteArray &key) { record(call, key); },
            [this](const QByteArray &key, quint32 id) {
                QMetaObject::invokeMethod(writer, [this, key, id] { store.answered(key, id); }, Qt::QueuedConnection);
            });
    }

    ~Private()
    {
        monitor.reset();
        writerThread.quit();
        writerThread.wait();
        delete writer;
    }

    // On the main thread: the sender's identity, then the write.
    void record(const Call &call, const QByteArray &key)
    {
        const QString app = identifier(call, workspace);
        const QByteArray data = payload(call);
        const double delivered = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        QMetaObject::invokeMethod(
            writer,
            [this, app, data, delivered, key, replacesId = call.replacesId] {
                if (store.write(app, data, delivered, replacesId, key))
                    report();
            },
            Qt::QueuedConnection);
    }

    // On the writer thread, after a commit: a reader on the main thread's
    // word sees what was written.
    void report()
    {
        QMetaObject::invokeMethod(&reporter, [this] { recorded(); }, Qt::QueuedConnection);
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
