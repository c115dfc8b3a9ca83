#include "Platform/Linux/Sound/StreamRestoreWriteBack.h"

#include "Platform/Linux/Sound/PulseConnection.h"
#include "Platform/Linux/Sound/PulseRequests.h"
#include "Platform/Linux/Sound/RestoreKeyStreams.h"
#include "Support/Log.h"

#include <pulse/error.h>

#include <utility>
#include <vector>

using RestoreWriteBackRule::Occasion;
using RestoreWriteBackRule::Write;
using StreamScaling::RememberedLevel;

StreamRestoreWriteBack::StreamRestoreWriteBack(Scheduler &scheduler, PulseConnection &connection, PulseRequests &requests,
                                               RestoreKeyStreams &keyStreams, std::function<bool(const QByteArray &)> isScaled,
                                               std::function<void()> levelsChanged)
    : m_connection(connection)
    , m_requests(requests)
    , m_keyStreams(keyStreams)
    , m_isScaled(std::move(isScaled))
    , m_levelsChanged(std::move(levelsChanged))
    , m_writeBackAgain(scheduler)
{
}

void StreamRestoreWriteBack::subscribe(pa_context *context)
{
    pa_ext_stream_restore_set_subscribe_cb(context, &onRestoreChanged, this);
    PulseRequests::release(pa_ext_stream_restore_subscribe(context, 1, nullptr, nullptr));
}

void StreamRestoreWriteBack::reset()
{
    m_isReadPending = false;
    m_writesBack.clear();
}

void StreamRestoreWriteBack::handle(Occasion occasion, const QByteArray &key)
{
    const auto found = m_levels.find(key);
    if (found == m_levels.end())
        return;
    const auto decision = RestoreWriteBackRule::decide(occasion, m_server, found->needsWriteBack, m_isScaled(key));
    found->needsWriteBack = decision.needsWriteBack;
    if (decision.write != Write::none)
        writeBack(key, decision.write == Write::always);
    if (decision.writeAgainWhenQuiet) {
        m_keysToWriteBackAgain.insert(key);
        m_writeBackAgain.start(RestoreWriteBackRule::quietSeconds, [this] {
            for (const QByteArray &again : std::exchange(m_keysToWriteBackAgain, {}))
                handle(Occasion::quiet, again);
        });
    }
}

void StreamRestoreWriteBack::handleAll(Occasion occasion)
{
    for (const QByteArray &key : m_levels.keys())
        handle(occasion, key);
}

const RememberedLevel *StreamRestoreWriteBack::level(const QByteArray &key) const
{
    const auto level = m_levels.constFind(key);
    return key.isEmpty() || level == m_levels.constEnd() ? nullptr : &*level;
}

void StreamRestoreWriteBack::rememberOwn(const QByteArray &key, const pa_cvolume &own, const pa_channel_map &channelMap, bool isMuted)
{
    if (key.isEmpty() || !pa_cvolume_valid(&own) || !pa_channel_map_valid(&channelMap) || channelMap.channels != own.channels)
        return;
    RememberedLevel &level = m_levels[key];
    level.own = own;
    level.channelMap = channelMap;
    level.isMuted = isMuted;
}

bool StreamRestoreWriteBack::rememberWritten(const QByteArray &key, const pa_cvolume &written)
{
    return !key.isEmpty() && m_levels[key].noteWritten(written);
}

QList<RememberedLevelEntry> StreamRestoreWriteBack::recordEntries() const
{
    QList<RememberedLevelEntry> entries;
    for (auto it = m_levels.constBegin(); it != m_levels.constEnd(); ++it) {
        if (!it->needsWriteBack || !it->isWhole())
            continue;
        char map[PA_CHANNEL_MAP_SNPRINT_MAX];
        pa_channel_map_snprint(map, sizeof map, &it->channelMap);
        entries.append(RememberedLevelEntry{it.key(), QByteArray(map), StreamScaling::levelsOf(it->own), it->isMuted, it->written});
    }
    return entries;
}

void StreamRestoreWriteBack::restoreFromRecord(const QList<RememberedLevelEntry> &entries)
{
    for (const RememberedLevelEntry &entry : entries) {
        RememberedLevel level;
        level.own = StreamScaling::volumeOf(entry.own);
        pa_channel_map_parse(&level.channelMap, entry.channelMap.constData());
        level.isMuted = entry.isMuted;
        level.written = entry.written;
        level.needsWriteBack = true;
        m_levels.insert(entry.key, level);
    }
}

void StreamRestoreWriteBack::writeBack(const QByteArray &key, bool isForced)
{
    m_keysToWriteBack.insert(key);
    if (isForced)
        m_keysToForce.insert(key);
    if (m_isReadPending || !m_connection.isContextReady())
        return;
    m_isReadPending = true;
    m_listed.clear();
    m_requests.track(pa_ext_stream_restore_read(m_connection.context(), &onRestoreEntry, this), PulseRestoreDatabase{});
}

void StreamRestoreWriteBack::onRestoreEntry(pa_context *context, const pa_ext_stream_restore_info *info, int eol, void *userdata)
{
    auto *self = static_cast<StreamRestoreWriteBack *>(userdata);
    if (eol == 0) {
        if (info && info->name && self->m_keysToWriteBack.contains(info->name))
            self->m_listed.insert(info->name, RestoreWriteBackRule::Listed{QByteArray(info->device), info->mute != 0, info->volume});
        return;
    }
    self->m_isReadPending = false;
    if (eol > 0) {
        self->writeEntriesBack();
        return;
    }
    qCDebug(lcAudio, "the audio server keeps no stream volumes: %s", pa_strerror(pa_context_errno(context)));
    self->m_keysToForce.clear();
    for (const QByteArray &key : std::exchange(self->m_keysToWriteBack, {})) {
        if (const auto level = self->m_levels.find(key); level != self->m_levels.end())
            level->needsWriteBack = RestoreWriteBackRule::decide(Occasion::noMemory, self->m_server, level->needsWriteBack, false).needsWriteBack;
    }
    self->m_levelsChanged();
}

void StreamRestoreWriteBack::writeEntriesBack()
{
    const RestoreWriteBackRule::Entries planned = RestoreWriteBackRule::entries(std::exchange(m_keysToWriteBack, {}), std::exchange(m_keysToForce, {}),
                                                                                m_levels, m_listed, m_server);
    for (const QByteArray &key : planned.notWhole)
        qCWarning(lcAudio, "Quib: no whole volume to give back to the audio server's memory of %s", key.constData());
    if (!planned.kept.isEmpty())
        writtenBack(planned.kept);
    if (planned.entries.empty())
        return;
    if (m_server == RestoreWriteBackRule::Server::pipeWire) {
        for (const QByteArray &key : planned.written) {
            const RememberedLevel &level = m_levels[key];
            m_keyStreams.writeBack(key, level.channelMap, level.own, level.isMuted);
        }
    }
    // The names and devices point into `planned`, unchanged until the
    // request is built.
    std::vector<pa_ext_stream_restore_info> entries;
    for (const RestoreWriteBackRule::Entry &item : planned.entries) {
        pa_ext_stream_restore_info entry{};
        entry.name = item.key.constData();
        entry.channel_map = item.channelMap;
        entry.volume = item.volume;
        entry.device = item.device.isEmpty() ? nullptr : item.device.constData();
        entry.mute = item.isMuted;
        entries.push_back(entry);
    }
    pa_operation *operation = pa_ext_stream_restore_write(m_connection.context(), PA_UPDATE_REPLACE, entries.data(), unsigned(entries.size()), false,
                                                          &onWrittenBack, this);
    if (operation)
        m_writesBack.push_back(planned.written);
    m_requests.track(operation, PulseRestoreDatabase{});
}

// The server remembers the own level under `keys`.
void StreamRestoreWriteBack::writtenBack(const QList<QByteArray> &keys)
{
    for (const QByteArray &key : keys)
        handle(Occasion::writtenBack, key);
    m_levelsChanged();
}

// The server changed an entry of its memory, maybe saving a level Quib wrote
// to a stream.
void StreamRestoreWriteBack::onRestoreChanged(pa_context *, void *userdata)
{
    static_cast<StreamRestoreWriteBack *>(userdata)->handleAll(Occasion::memoryChanged);
}

void StreamRestoreWriteBack::onWrittenBack(pa_context *context, int success, void *userdata)
{
    auto *self = static_cast<StreamRestoreWriteBack *>(userdata);
    if (self->m_writesBack.empty())
        return;
    const QList<QByteArray> keys = self->m_writesBack.front();
    self->m_writesBack.pop_front();
    if (!success) {
        qCWarning(lcAudio, "Quib: the audio server refused the applications' own volumes: %s", pa_strerror(pa_context_errno(context)));
        return;
    }
    self->writtenBack(keys);
}
