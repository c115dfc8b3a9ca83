#pragma once

#include <QList>

#include <pulse/channelmap.h>
#include <pulse/volume.h>

#include <optional>

// What level a tap writes to one playback stream: the stream's own level
// times the tap's factor, kept apart from the levels other programs set.
// Another program changes a scaled stream either as the user (in a mixer),
// whose level becomes the stream's own under the gain, or as the server
// restoring what it remembers of the application, which may be a scaled
// level Quib wrote to one of its earlier streams: that stands for the own
// level, and scaling it again must not compound. Pure: the sound server is
// PulseAudioSystem's.
namespace StreamScaling {

// A volume's channels, in the server's raw volume units, and back.
QList<quint32> levelsOf(const pa_cvolume &volume);
pa_cvolume volumeOf(const QList<quint32> &levels);

// A level with a silent channel beside a sounding one is what a server made
// of a level of fewer channels, not anyone's choice: pipewire-pulse shows a
// remembered mono level on a stereo stream so (for a moment, or for good
// once it has remembered that), as front-left at the level and front-right
// silent. Evened, it has its loudest channel on every channel, as the
// server spreads a level over more channels; any other level is kept as it
// is, silence on every channel too.
pa_cvolume evened(const pa_cvolume &volume);

// What Quib knows of the server's memory of one application's stream
// volume, under one restore key. The server saves the level of the last
// stream whose volume was set, Quib's scaled writes included, and gives it
// to the application's next stream.
struct RememberedLevel {
    // How many scaled levels are kept to be recognised.
    static constexpr qsizetype maximumWritten = 8;

    // The application's own level, as its streams had it without the gain.
    pa_cvolume own{};
    pa_channel_map channelMap{};
    bool isMuted = false;
    // Scaled levels Quib wrote to the application's streams, newest last.
    QList<QList<quint32>> written;
    // The server may hold a scaled level: the own level is to be written
    // back.
    bool needsWriteBack = false;

    // Whether `volume` is a scaled level Quib wrote; one level on every
    // channel matches the same level on other channels too (a server hands
    // a remembered level to a stream of another channel map).
    bool isWritten(const pa_cvolume &volume) const;
    // Whether the own level is one the server takes: one valid level for
    // each channel of its map.
    bool isWhole() const;
    // Notes a scaled level written to a stream of the application; true
    // when that changes what is on record.
    bool noteWritten(const pa_cvolume &volume);
};

// A scaled stream's own volume, and what was written over it (own times
// factor).
struct Scale {
    pa_cvolume own{};
    pa_cvolume written{};
    pa_volume_t factor = PA_VOLUME_NORM;
};

// The stream as the server reports it now.
struct Stream {
    pa_cvolume volume{};
    pa_channel_map channelMap{};
    // It appeared a moment ago: a change now is the server restoring the
    // application's remembered level (WirePlumber does it a moment after the
    // stream is announced), whatever the level.
    bool isNew = false;
};

struct Step {
    Scale scale;
    // The own level was taken now (the stream was not scaled yet, or
    // another program changed it): it is the application's own level.
    bool isOwnTaken = false;
};

// The next scale of a stream. `scaled`: its scale so far, none when it is
// not scaled yet. `level`: the server's memory of its application, null
// when there is none. `factor`: the tap's, none when no tap changes the
// stream any more; then the stream is to get `own` back. Otherwise it is to
// carry `written`.
// The own level for a stream that no tap scales but that the server gave a
// scaled level Quib wrote to a stream sharing its key; none when the
// stream's level is no such level or the own level does not fit it.
std::optional<pa_cvolume> ownInsteadOfWritten(const Stream &stream, const RememberedLevel *level);

Step next(const std::optional<Scale> &scaled, const Stream &stream, const RememberedLevel *level, std::optional<pa_volume_t> factor);

} // namespace StreamScaling
