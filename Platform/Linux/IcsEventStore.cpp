#include "Platform/Linux/IcsEventStore.h"

#include "Platform/Linux/ICalendarReader.h"
#include "Support/Log.h"
#include "Support/OutsideFile.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

constexpr int coalesceMilliseconds = 200;
// Years of a busy calendar take a few megabytes.
constexpr qint64 largestCalendarFile = 64 * 1024 * 1024;

QString firstLine(const QString &path)
{
    const std::optional<QByteArray> contents = OutsideFile::read(path, 4096);
    return contents ? QString::fromUtf8(contents->left(contents->indexOf('\n'))).trimmed() : QString();
}

QStringList itemFiles(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name))
        files.append(dir.absoluteFilePath(name));
    return files;
}

struct Source {
    QString path;
    bool isFolder = false;
    // The account's title; empty for a calendar of no account.
    QString account;
};

QFileInfoList subfolders(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
}

// A folder of calendar folders and no items of its own is an account, as a
// sync tool writes one folder per account with a vdir folder per calendar
// inside.
bool isAccount(const QString &folder)
{
    return itemFiles(folder).isEmpty() && !subfolders(folder).isEmpty();
}

QList<Source> findSources(const QString &folder, const QStringList &extraFiles)
{
    QList<Source> found;
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name)) {
        if (entry.isDir() && isAccount(entry.absoluteFilePath())) {
            for (const QFileInfo &calendar : subfolders(entry.absoluteFilePath()))
                found.append(Source{calendar.absoluteFilePath(), true, entry.fileName()});
        } else if (entry.isDir()) {
            found.append(Source{entry.absoluteFilePath(), true, {}});
        } else if (entry.suffix().compare(u"ics", Qt::CaseInsensitive) == 0) {
            found.append(Source{entry.absoluteFilePath(), false, {}});
        }
    }
    for (const QString &file : extraFiles) {
        if (QFileInfo(file).isReadable())
            found.append(Source{QFileInfo(file).absoluteFilePath(), false, {}});
    }
    return found;
}

// A folder's title and colour come from its own files; a file's from its
// parsed VCALENDAR properties.
EventStore::Calendar describe(const Source &source, const ICalendarReader &reader)
{
    EventStore::Calendar calendar;
    calendar.identifier = source.path;
    calendar.sourceTitle = source.account;
    if (source.isFolder) {
        const QString folder = QDir(source.path).absolutePath();
        calendar.title = firstLine(folder + QStringLiteral("/displayname"));
        calendar.color = ICalendarReader::colorOf(firstLine(folder + QStringLiteral("/color")));
        if (calendar.title.isEmpty())
            calendar.title = QFileInfo(source.path).fileName();
        return calendar;
    }
    calendar.title = reader.title();
    calendar.color = reader.color();
    if (calendar.title.isEmpty())
        calendar.title = QFileInfo(source.path).completeBaseName();
    return calendar;
}

// One load, on the worker: each file parsed once, each calendar described and
// (unless left out) expanded over the range within its own budget.
EventStore::Snapshot readCalendars(const QList<Source> &sources, const QDateTime &start, const QDateTime &end, const QSet<QString> &leftOut,
                                   const std::atomic<bool> &cancelled, std::atomic<int> &parsedFiles)
{
    EventStore::Snapshot snapshot;
    for (const Source &source : sources) {
        const bool wanted = !leftOut.contains(source.path) && start.isValid() && end.isValid();
        const QStringList paths = source.isFolder ? (wanted ? itemFiles(source.path) : QStringList()) : QStringList{source.path};
        ICalendarReader reader(cancelled);
        for (const QString &path : paths) {
            if (cancelled.load())
                return {};
            reader.addFile(OutsideFile::read(path, largestCalendarFile).value_or(QByteArray()), path);
            ++parsedFiles;
        }
        if (cancelled.load())
            return {};
        const EventStore::Calendar calendar = describe(source, reader);
        snapshot.calendars.append(calendar);
        if (!wanted)
            continue;
        if (const auto events = reader.events(calendar, start, end))
            snapshot.events.append(*events);
        else if (!cancelled.load())
            qCWarning(lcCalendar, "Quib: calendar %s left out: its repeating events need more than %d occurrences or %lld ms of processor time for the day",
                      qUtf8Printable(source.path), ICalendarReader::maximumOccurrences, qint64(ICalendarReader::expansionTimeLimit.count()));
    }
    return snapshot;
}

} // namespace

IcsEventStore::IcsEventStore(QString calendarsFolder, QStringList extraFiles)
    : m_folder(std::move(calendarsFolder))
    , m_extraFiles(std::move(extraFiles))
{
    // Made at once, so the user finds where calendars go and changes in it
    // are seen from the start.
    QDir().mkpath(m_folder);
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(coalesceMilliseconds);
    QObject::connect(&m_coalesce, &QTimer::timeout, &m_coalesce, [this] {
        watch();
        m_observers.notify();
    });
    auto changed = [this] { m_coalesce.start(); };
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_coalesce, changed);
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_coalesce, changed);
    watch();
}

IcsEventStore::~IcsEventStore() = default;

QString IcsEventStore::calendarsFolder(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/quib/calendars");
}

QStringList IcsEventStore::extraFiles(const QString &dataFolder)
{
    return {dataFolder + QStringLiteral("/evolution/calendar/system/calendar.ics")};
}

void IcsEventStore::load(const QDateTime &start, const QDateTime &end, const QSet<QString> &leftOutCalendarIdentifiers, std::function<void(Snapshot)> done)
{
    // A newer load supersedes this one, which then never answers: one not
    // started is skipped, one running stops at its next file or occurrence.
    m_worker.runLatest(
        [parsedFiles = m_parsedFiles, folder = m_folder, extraFiles = m_extraFiles, start, end, leftOutCalendarIdentifiers](const std::atomic<bool> &superseded) {
            return readCalendars(findSources(folder, extraFiles), start, end, leftOutCalendarIdentifiers, superseded, *parsedFiles);
        },
        std::move(done));
}

EventStore::AuthorizationStatus IcsEventStore::authorizationStatus() const
{
    bool exists = false;
    for (const QString &path : QStringList{m_folder} + m_extraFiles) {
        const QFileInfo info(path);
        if (info.isReadable() && (!info.isDir() || info.isExecutable()))
            return AuthorizationStatus::fullAccess;
        exists = exists || info.exists();
    }
    return exists ? AuthorizationStatus::denied : AuthorizationStatus::notDetermined;
}

void IcsEventStore::requestFullAccess(std::function<void()> done)
{
    m_worker.run(
        [folder = m_folder] {
            if (!QDir().mkpath(folder))
                qCWarning(lcPlatform, "Quib: could not create the calendars folder %s", qPrintable(folder));
        },
        [this, done = std::move(done)] {
            watch();
            done();
        });
}

Subscription IcsEventStore::observeChanges(std::function<void()> handler)
{
    return m_observers.add(std::move(handler));
}

void IcsEventStore::watch()
{
    QStringList paths{m_folder};
    for (const Source &source : findSources(m_folder, m_extraFiles)) {
        paths.append(source.path);
        // A calendar added to an account shows in the account's folder.
        if (!source.account.isEmpty())
            paths.append(QFileInfo(source.path).absolutePath());
        if (source.isFolder) {
            const QDir folder(source.path);
            for (const QString &name : folder.entryList({QStringLiteral("displayname"), QStringLiteral("color")}, QDir::Files))
                paths.append(folder.absoluteFilePath(name));
            paths.append(itemFiles(source.path));
        }
    }
    // Files replaced by a rename are seen through their folder.
    for (const QString &file : m_extraFiles) {
        const QString parent = QFileInfo(file).absolutePath();
        if (QFileInfo::exists(parent))
            paths.append(parent);
    }
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString &path : paths) {
        if (!watched.contains(path))
            m_watcher.addPath(path);
    }
}
