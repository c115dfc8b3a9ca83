#include "Platform/Linux/Sound/RestoreWriteBackRule.h"

#include <algorithm>

namespace RestoreWriteBackRule {

Decision decide(Occasion occasion, Server server, bool needsWriteBack, bool isScaled)
{
    switch (occasion) {
    case Occasion::writesAnswered:
        if (!needsWriteBack)
            break;
        return {.write = Write::always, .writeAgainWhenQuiet = server == Server::pipeWire, .needsWriteBack = true};
    case Occasion::ownTakenUnwritten:
    case Occasion::unscaled:
    case Occasion::ready:
        if (!needsWriteBack)
            break;
        return {.write = Write::always, .needsWriteBack = true};
    case Occasion::memoryChanged:
        if (!needsWriteBack)
            break;
        return {.write = Write::whereDiffers, .needsWriteBack = true};
    case Occasion::quiet:
        // A stream no longer scaled gave the own level back as it ended.
        if (!needsWriteBack || !isScaled)
            break;
        return {.write = Write::always, .needsWriteBack = true};
    case Occasion::writtenBack:
        // The server may save a still scaled stream's level again.
        return {.needsWriteBack = needsWriteBack && isScaled};
    case Occasion::noMemory:
        return {};
    }
    return {.needsWriteBack = needsWriteBack};
}

Entries entries(const QSet<QByteArray> &keys, const QSet<QByteArray> &forced, const QHash<QByteArray, StreamScaling::RememberedLevel> &levels,
                const QHash<QByteArray, Listed> &listed, Server server)
{
    Entries result;
    QList<QByteArray> names = keys.values();
    std::sort(names.begin(), names.end());
    for (const QByteArray &key : names) {
        const auto level = levels.constFind(key);
        if (level == levels.constEnd() || !level->needsWriteBack)
            continue;
        if (!level->isWhole()) {
            result.notWhole.append(key);
            continue;
        }
        const auto known = listed.constFind(key);
        if (known != listed.constEnd() && !forced.contains(key) && pa_cvolume_equal(&known->volume, &level->own)) {
            result.kept.append(key);
            continue;
        }
        result.written.append(key);
        Entry entry{.key = key, .channelMap = level->channelMap, .volume = level->own, .isMuted = level->isMuted};
        if (known != listed.constEnd()) {
            entry.device = known->device;
            entry.isMuted = known->isMuted;
        }
        if (server == Server::pipeWire) {
            Entry nudged = entry;
            for (uint8_t channel = 0; channel < nudged.volume.channels; ++channel) {
                pa_volume_t &step = nudged.volume.values[channel];
                step = step > PA_VOLUME_MUTED ? step - 1 : step + 1;
            }
            result.entries.push_back(nudged);
        }
        result.entries.push_back(entry);
    }
    return result;
}

} // namespace RestoreWriteBackRule
