#pragma once

#include "Platform/Linux/Sound/StreamScaling.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <pulse/channelmap.h>
#include <pulse/volume.h>

#include <vector>

// When Quib writes an application's own level back into the sound server's
// memory of stream volumes, and which entries it writes. The server saves
// the level of the last stream of a key whose volume was set, Quib's scaled
// writes included, and hands it to the key's next stream: the own level goes
// back each time the server may have saved a scaled one. Pure: the server is
// StreamRestoreWriteBack's.
namespace RestoreWriteBackRule {

// How long the writes to a scaled stream are quiet before its own level is
// written back once more on pipewire-pulse (WirePlumber saves its state a
// second after a change).
constexpr double quietSeconds = 1.5;

enum class Server {
    // PulseAudio's module-stream-restore: it saves a stream's level when it
    // handles the change, before it answers the write.
    pulseAudio,
    // pipewire-pulse, which hands the entries written through it to
    // WirePlumber's memory. WirePlumber saves a stream's new level when it
    // handles the stream's change, which on a busy computer can come after
    // the own level written back at the server's answer.
    pipeWire,
};

// What happened to a key that may need its own level back.
enum class Occasion {
    // The server answered Quib's writes to a scaled stream of the key.
    writesAnswered,
    // Another program changed a scaled stream of the key and Quib wrote
    // nothing to it, so no answer will come.
    ownTakenUnwritten,
    // A stream of the key is no longer scaled: it ended, or plays at its own
    // level again.
    unscaled,
    // The server reports a change of its memory.
    memoryChanged,
    // The connection is ready: keys a crash or a lost connection left.
    ready,
    // The writes to the key's scaled streams have been quiet for
    // `quietSeconds` since a `writesAnswered` that asked for it.
    quiet,
    // The server answered a write back of the key, or listed it holding the
    // own level already.
    writtenBack,
    // The server keeps no stream volumes (it lacks the extension).
    noMemory,
};

enum class Write {
    none,
    // Only when the entry the server lists differs from the own level.
    whereDiffers,
    // Whatever the server lists: WirePlumber saves a stream's level by
    // itself, which pipewire-pulse's list does not show.
    always,
};

struct Decision {
    Write write = Write::none;
    // Write back once more when the writes have been quiet for
    // `quietSeconds`, if a stream of the key is still scaled then.
    bool writeAgainWhenQuiet = false;
    // Whether the key is still to be written back afterwards.
    bool needsWriteBack = false;

    bool operator==(const Decision &) const = default;
};

// `needsWriteBack`: the server may hold a scaled level of the key.
// `isScaled`: a stream of the key is scaled now.
Decision decide(Occasion occasion, Server server, bool needsWriteBack, bool isScaled);

// One entry of the server's memory as it lists it.
struct Listed {
    // Empty for none.
    QByteArray device{};
    bool isMuted = false;
    pa_cvolume volume{};
};

// One entry to write, in the order of the request.
struct Entry {
    QByteArray key{};
    // Empty for none.
    QByteArray device{};
    pa_channel_map channelMap{};
    pa_cvolume volume{};
    bool isMuted = false;
};

struct Entries {
    std::vector<Entry> entries;
    // The keys the entries write back.
    QList<QByteArray> written;
    // Keys whose listed entry holds the own level already.
    QList<QByteArray> kept;
    // Keys with no whole own level to give (none is written).
    QList<QByteArray> notWhole;
};

// The entries that write back the own level of `keys` (in the order of
// their names), keeping the output device and mute switch the server lists
// (a key it does not list gets the application's mute state). `forced`:
// keys written whatever the server lists under them. A key that no longer
// needs it is left out. Every entry carries the channel map and one level
// for each of its channels: a server takes a missing level for silence.
//
// pipewire-pulse passes an entry on to WirePlumber only when it differs from
// the one written through it last, while WirePlumber saves the level of
// each stream under the stream's key by itself, a scaled level too: the own
// level written again after a scaled one would not reach it. So there each
// key goes first one raw step (an inaudible 0.0004 dB) off the own level,
// then at it, in the same request.
Entries entries(const QSet<QByteArray> &keys, const QSet<QByteArray> &forced, const QHash<QByteArray, StreamScaling::RememberedLevel> &levels,
                const QHash<QByteArray, Listed> &listed, Server server);

} // namespace RestoreWriteBackRule
