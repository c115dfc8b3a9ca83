#include "Platform/Linux/Sound/StreamVolumeRecord.h"

#include "Platform/Linux/Sound/StreamScaling.h"
#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Support/OutsideFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <pulse/channelmap.h>
#include <pulse/def.h>
#include <pulse/volume.h>

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace {

QJsonArray toJson(const QList<quint32> &volume)
{
    QJsonArray array;
    for (quint32 level : volume)
        array.append(qint64(level));
    return array;
}

// A volume the server would take: one level per channel, each within its
// range.
std::optional<QList<quint32>> volumeFrom(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    if (array.isEmpty() || array.size() > PA_CHANNELS_MAX)
        return std::nullopt;
    QList<quint32> volume;
    for (const QJsonValue &level : array) {
        const double number = level.toDouble(-1);
        if (number < 0 || number > PA_VOLUME_MAX || number != double(qint64(number)))
            return std::nullopt;
        volume.append(quint32(number));
    }
    return volume;
}

// An own level on record with a silent channel beside a sounding one is
// what a channel-count mismatch made of a level, nobody's own: it is read
// evened, as the levels the server shows are, and so are the scaled levels
// matched against those.
QList<quint32> evened(const QList<quint32> &levels)
{
    return StreamScaling::levelsOf(StreamScaling::evened(StreamScaling::volumeOf(levels)));
}

} // namespace

StreamVolumeRecord::StreamVolumeRecord(QString path)
    : m_path(std::move(path))
{
}

StreamVolumeRecord::~StreamVolumeRecord()
{
    finish();
}

QString StreamVolumeRecord::pathIn(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/quib/stream-volumes.json");
}

void StreamVolumeRecord::read(QObject *context, std::function<void(Contents)> done)
{
    m_thread.run(
        [path = m_path] {
            Contents entries;
            if (QFile::exists(path)) {
                const std::optional<QByteArray> contents = OutsideFile::read(path);
                const std::optional<Contents> parsed = contents ? parse(*contents) : std::nullopt;
                if (parsed)
                    entries = *parsed;
                else
                    qCWarning(lcAudio, "Quib: the record of changed stream volumes %s is unreadable; it is discarded", qPrintable(path));
            }
            return entries;
        },
        [context = QPointer<QObject>(context), done = std::move(done)](const Contents &entries) {
            if (context)
                done(entries);
        });
}

void StreamVolumeRecord::onWritten(QObject *context, std::function<void(quint64, const std::optional<FileError> &)> written)
{
    m_writtenContext = context;
    m_written = std::move(written);
}

quint64 StreamVolumeRecord::write(Contents entries)
{
    const quint64 number = ++m_number;
    m_thread.runCoalesced([this, entries = std::move(entries)] { return writeEntries(entries); },
                          [this, number](const std::optional<FileError> &failure) {
                              if (m_written && m_writtenContext)
                                  m_written(number, failure);
                          });
    return number;
}

void StreamVolumeRecord::finish()
{
    m_thread.waitForDone();
}

std::optional<FileError> StreamVolumeRecord::writeEntries(const Contents &entries)
{
    std::optional<FileError> failure;
    if (entries.isEmpty()) {
        if (::unlink(QFile::encodeName(m_path).constData()) != 0 && errno != ENOENT)
            failure = FileError::fromNumber(FileError::Step::remove, m_path, errno);
    } else {
        FileError error;
        if (!AtomicFile::write(m_path, serialize(entries), &error))
            failure = error;
    }
    if (failure)
        qCWarning(lcAudio, "Quib: could not keep the record of changed stream volumes: %s", qPrintable(failure->description()));
    return failure;
}

QByteArray StreamVolumeRecord::serialize(const Contents &contents)
{
    QJsonArray streams;
    for (const ScaledStreamEntry &entry : contents.streams) {
        streams.append(QJsonObject{{QStringLiteral("index"), qint64(entry.index)},
                                   {QStringLiteral("processIdentifier"), entry.processIdentifier},
                                   {QStringLiteral("written"), toJson(entry.written)},
                                   {QStringLiteral("own"), toJson(entry.own)}});
    }
    QJsonArray applications;
    for (const RememberedLevelEntry &entry : contents.applications) {
        QJsonArray written;
        for (const QList<quint32> &level : entry.written)
            written.append(toJson(level));
        applications.append(QJsonObject{{QStringLiteral("key"), QString::fromUtf8(entry.key)},
                                        {QStringLiteral("channelMap"), QString::fromUtf8(entry.channelMap)},
                                        {QStringLiteral("own"), toJson(entry.own)},
                                        {QStringLiteral("muted"), entry.isMuted},
                                        {QStringLiteral("written"), written}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("streams"), streams}, {QStringLiteral("applications"), applications}})
        .toJson(QJsonDocument::Compact);
}

std::optional<StreamVolumeRecord::Contents> StreamVolumeRecord::parse(const QByteArray &contents)
{
    const QJsonDocument document = QJsonDocument::fromJson(contents);
    const QJsonValue streams = document.object().value(QStringLiteral("streams"));
    if (!streams.isArray())
        return std::nullopt;
    Contents entries;
    for (const QJsonValue &value : streams.toArray()) {
        const QJsonObject object = value.toObject();
        const double index = object.value(QStringLiteral("index")).toDouble(-1);
        const double process = object.value(QStringLiteral("processIdentifier")).toDouble(-1);
        const std::optional<QList<quint32>> written = volumeFrom(object.value(QStringLiteral("written")));
        const std::optional<QList<quint32>> own = volumeFrom(object.value(QStringLiteral("own")));
        if (index < 0 || index >= PA_INVALID_INDEX || index != double(qint64(index)) || process < 0 || process > 0x7fffffff
            || process != double(qint64(process)) || !written || !own || written->size() != own->size())
            continue;
        // What was written stays as it is: it is what the stream carries.
        entries.streams.append(ScaledStreamEntry{quint32(index), qint64(process), *written, evened(*own)});
    }
    // A record from before applications were kept has none.
    for (const QJsonValue &value : document.object().value(QStringLiteral("applications")).toArray()) {
        const QJsonObject object = value.toObject();
        const QByteArray key = object.value(QStringLiteral("key")).toString().toUtf8();
        const QByteArray channelMap = object.value(QStringLiteral("channelMap")).toString().toUtf8();
        const QJsonValue muted = object.value(QStringLiteral("muted"));
        const std::optional<QList<quint32>> own = volumeFrom(object.value(QStringLiteral("own")));
        pa_channel_map map;
        if (key.isEmpty() || !muted.isBool() || !own || !pa_channel_map_parse(&map, channelMap.constData()) || map.channels != own->size())
            continue;
        QList<QList<quint32>> written;
        for (const QJsonValue &level : object.value(QStringLiteral("written")).toArray()) {
            const std::optional<QList<quint32>> volume = volumeFrom(level);
            if (volume && volume->size() == own->size())
                written.append(evened(*volume));
        }
        entries.applications.append(RememberedLevelEntry{key, channelMap, evened(*own), muted.toBool(), written});
    }
    return entries;
}
