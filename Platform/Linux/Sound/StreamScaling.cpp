#include "Platform/Linux/Sound/StreamScaling.h"

#include <algorithm>

namespace StreamScaling {

namespace {

// The stream with the level its volume stands for (see evened()).
Stream evenedStream(const Stream &stream)
{
    return Stream{evened(stream.volume), stream.channelMap, stream.isNew};
}

// The remembered own level on the stream's channels; none when it does not
// fit them.
std::optional<pa_cvolume> rememberedOwn(const RememberedLevel &level, const Stream &stream)
{
    pa_cvolume own = level.own;
    if (!pa_channel_map_equal(&level.channelMap, &stream.channelMap) && pa_cvolume_compatible_with_channel_map(&own, &level.channelMap)
        && pa_channel_map_valid(&stream.channelMap))
        pa_cvolume_remap(&own, &level.channelMap, &stream.channelMap);
    return own.channels == stream.volume.channels ? std::optional(own) : std::nullopt;
}

// The own level of a stream a tap begins to scale. The server may have
// given it a scaled level Quib wrote to another stream of its application:
// that stands for the application's own level.
pa_cvolume ownLevelOf(const Stream &stream, const RememberedLevel *level)
{
    if (!level || !level->isWritten(stream.volume))
        return stream.volume;
    return rememberedOwn(*level, stream).value_or(stream.volume);
}

// After a change to a scaled stream that Quib did not write: the own level
// when the change is the server restoring what it remembers of the
// application (a level Quib knows, or any level just after the stream
// appeared); none when it is the user's, in another mixer.
std::optional<pa_cvolume> restoredOwn(const Stream &stream, const RememberedLevel *level)
{
    if (level) {
        const std::optional<pa_cvolume> own = rememberedOwn(*level, stream);
        if (own && (level->isWritten(stream.volume) || pa_cvolume_equal(&*own, &stream.volume)))
            return own;
    }
    if (stream.isNew)
        return stream.volume;
    return std::nullopt;
}

} // namespace

QList<quint32> levelsOf(const pa_cvolume &volume)
{
    return QList<quint32>(volume.values, volume.values + volume.channels);
}

pa_cvolume volumeOf(const QList<quint32> &levels)
{
    pa_cvolume volume{};
    volume.channels = uint8_t(std::min<qsizetype>(levels.size(), PA_CHANNELS_MAX));
    std::copy_n(levels.begin(), volume.channels, volume.values);
    return volume;
}

pa_cvolume evened(const pa_cvolume &volume)
{
    const pa_volume_t *end = volume.values + volume.channels;
    if (std::find(volume.values, end, PA_VOLUME_MUTED) == end)
        return volume;
    pa_cvolume even = volume;
    std::fill(even.values, even.values + even.channels, *std::max_element(volume.values, end));
    return even;
}

bool RememberedLevel::isWritten(const pa_cvolume &volume) const
{
    if (volume.channels == 0)
        return false;
    if (written.contains(levelsOf(volume)))
        return true;
    if (!pa_cvolume_channels_equal_to(&volume, volume.values[0]))
        return false;
    return std::any_of(written.begin(), written.end(), [&](const QList<quint32> &levels) {
        return !levels.isEmpty() && std::all_of(levels.begin(), levels.end(), [&](quint32 level) { return level == volume.values[0]; });
    });
}

bool RememberedLevel::isWhole() const
{
    return pa_cvolume_valid(&own) && pa_channel_map_valid(&channelMap) && channelMap.channels == own.channels;
}

std::optional<pa_cvolume> ownInsteadOfWritten(const Stream &stream, const RememberedLevel *level)
{
    const Stream seen = evenedStream(stream);
    if (!seen.isNew || !level || !level->isWhole() || !level->isWritten(seen.volume))
        return std::nullopt;
    return rememberedOwn(*level, seen);
}

bool RememberedLevel::noteWritten(const pa_cvolume &volume)
{
    const QList<quint32> levels = levelsOf(volume);
    if (needsWriteBack && !written.isEmpty() && written.constLast() == levels)
        return false;
    written.removeAll(levels);
    written.append(levels);
    if (written.size() > maximumWritten)
        written.removeFirst();
    needsWriteBack = true;
    return true;
}

Step next(const std::optional<Scale> &scaled, const Stream &stream, const RememberedLevel *level, std::optional<pa_volume_t> factor)
{
    // The own level is taken from what the stream's volume stands for; the
    // scale keeps what it carries.
    const Stream seen = evenedStream(stream);
    Step step;
    // The own level taken now is to be written over what the stream
    // carries, even with the factor unchanged.
    bool isRescaled = false;
    if (!scaled) {
        step.scale = Scale{ownLevelOf(seen, level), stream.volume, PA_VOLUME_NORM};
        step.isOwnTaken = true;
    } else {
        step.scale = *scaled;
        Scale &scale = step.scale;
        if (!pa_cvolume_equal(&stream.volume, &scale.written)) {
            // Another program set the volume: the server restoring the
            // application's level, which is scaled again, or the user, whose
            // change is kept as the stream's own volume under the gain (a
            // silenced stream has no factor to divide by). A level evened
            // is the server's doing too, and the stream gets it evened.
            if (const std::optional<pa_cvolume> own = restoredOwn(seen, level)) {
                scale.own = *own;
                isRescaled = true;
            } else if (scale.factor == PA_VOLUME_MUTED) {
                scale.own = seen.volume;
            } else {
                pa_sw_cvolume_divide_scalar(&scale.own, &seen.volume, scale.factor);
            }
            scale.written = stream.volume;
            step.isOwnTaken = true;
            isRescaled = isRescaled || !pa_cvolume_equal(&seen.volume, &stream.volume);
        }
    }
    Scale &scale = step.scale;
    if (factor && (*factor != scale.factor || scale.factor == PA_VOLUME_MUTED || isRescaled)) {
        scale.factor = *factor;
        pa_sw_cvolume_multiply_scalar(&scale.written, &scale.own, *factor);
    }
    return step;
}

} // namespace StreamScaling
