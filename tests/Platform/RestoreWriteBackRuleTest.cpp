#include "Platform/Linux/Sound/RestoreWriteBackRule.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

// Found by gtest beside the type.
namespace RestoreWriteBackRule {

void PrintTo(const Decision &decision, std::ostream *out)
{
    const char *const writes[] = {"none", "where it differs", "always"};
    *out << "write " << writes[int(decision.write)] << (decision.writeAgainWhenQuiet ? ", again when quiet" : "")
         << (decision.needsWriteBack ? ", still needed" : ", no longer needed");
}

} // namespace RestoreWriteBackRule

namespace {

using RestoreWriteBackRule::Decision;
using RestoreWriteBackRule::Listed;
using RestoreWriteBackRule::Occasion;
using RestoreWriteBackRule::Server;
using RestoreWriteBackRule::Write;
using StreamScaling::RememberedLevel;

constexpr pa_volume_t own = 40000;
constexpr pa_volume_t scaled = 20000;
const QByteArray player = "sink-input-by-application-name:Player";
const QByteArray music = "sink-input-by-media-role:music";

pa_cvolume stereo(pa_volume_t level)
{
    return StreamScaling::volumeOf({level, level});
}

pa_channel_map stereoMap()
{
    pa_channel_map map;
    return *pa_channel_map_init_stereo(&map);
}

RememberedLevel level(pa_volume_t ownLevel, bool needsWriteBack = true, bool isMuted = false)
{
    RememberedLevel remembered;
    remembered.own = stereo(ownLevel);
    remembered.channelMap = stereoMap();
    remembered.isMuted = isMuted;
    remembered.written = {{scaled, scaled}};
    remembered.needsWriteBack = needsWriteBack;
    return remembered;
}

// An entry of a write, as the server gets it.
struct Written {
    QByteArray key{};
    QByteArray device{};
    QList<quint32> levels{};
    bool isMuted = false;
    bool operator==(const Written &) const = default;
};

void PrintTo(const Written &entry, std::ostream *out)
{
    *out << entry.key.toStdString() << " on '" << entry.device.toStdString() << "' at";
    for (quint32 level : entry.levels)
        *out << ' ' << level;
    *out << (entry.isMuted ? " muted" : "");
}

TEST(RestoreWriteBackRuleTest, WhenTheOwnLevelGoesBack)
{
    const struct {
        const char *name = nullptr;
        Occasion occasion = Occasion::writesAnswered;
        Server server = Server::pulseAudio;
        bool needsWriteBack = false;
        bool isScaled = false;
        Decision decision{};
    } cases[] = {
        {.name = "PulseAudio saved the scaled level before it answered Quib's write: written back once, whatever it lists",
         .occasion = Occasion::writesAnswered, .server = Server::pulseAudio, .needsWriteBack = true, .isScaled = true,
         .decision = {.write = Write::always, .needsWriteBack = true}},
        {.name = "WirePlumber may save the scaled level after pipewire-pulse answered: written back now and again when the writes are quiet",
         .occasion = Occasion::writesAnswered, .server = Server::pipeWire, .needsWriteBack = true, .isScaled = true,
         .decision = {.write = Write::always, .writeAgainWhenQuiet = true, .needsWriteBack = true}},
        {.name = "an answer for a key the server holds no scaled level of writes nothing",
         .occasion = Occasion::writesAnswered, .server = Server::pipeWire, .needsWriteBack = false, .isScaled = true,
         .decision = {.needsWriteBack = false}},
        {.name = "quiet writes to a still scaled stream: written back once more",
         .occasion = Occasion::quiet, .server = Server::pipeWire, .needsWriteBack = true, .isScaled = true,
         .decision = {.write = Write::always, .needsWriteBack = true}},
        {.name = "quiet writes after the stream stopped being scaled: its end gave the own level back already",
         .occasion = Occasion::quiet, .server = Server::pipeWire, .needsWriteBack = true, .isScaled = false,
         .decision = {.needsWriteBack = true}},
        {.name = "another program changed a scaled stream and no answer will come: written back at once",
         .occasion = Occasion::ownTakenUnwritten, .server = Server::pulseAudio, .needsWriteBack = true, .isScaled = true,
         .decision = {.write = Write::always, .needsWriteBack = true}},
        {.name = "a stream that stops being scaled gives the own level back",
         .occasion = Occasion::unscaled, .server = Server::pipeWire, .needsWriteBack = true, .isScaled = false,
         .decision = {.write = Write::always, .needsWriteBack = true}},
        {.name = "a stream that stops being scaled with nothing scaled remembered writes nothing",
         .occasion = Occasion::unscaled, .server = Server::pulseAudio, .needsWriteBack = false, .isScaled = false,
         .decision = {.needsWriteBack = false}},
        {.name = "a change of the server's memory is written back only where the entry differs",
         .occasion = Occasion::memoryChanged, .server = Server::pulseAudio, .needsWriteBack = true, .isScaled = true,
         .decision = {.write = Write::whereDiffers, .needsWriteBack = true}},
        {.name = "a change of the server's memory leaves keys given back alone",
         .occasion = Occasion::memoryChanged, .server = Server::pipeWire, .needsWriteBack = false, .isScaled = false,
         .decision = {.needsWriteBack = false}},
        {.name = "the next connection writes back what a crash left on record",
         .occasion = Occasion::ready, .server = Server::pipeWire, .needsWriteBack = true, .isScaled = false,
         .decision = {.write = Write::always, .needsWriteBack = true}},
        {.name = "written back with no stream of the key scaled: done",
         .occasion = Occasion::writtenBack, .server = Server::pipeWire, .needsWriteBack = true, .isScaled = false,
         .decision = {.needsWriteBack = false}},
        {.name = "written back while a stream of the key is still scaled: the server may save its level again",
         .occasion = Occasion::writtenBack, .server = Server::pulseAudio, .needsWriteBack = true, .isScaled = true,
         .decision = {.needsWriteBack = true}},
        {.name = "a server that keeps no stream volumes needs nothing back",
         .occasion = Occasion::noMemory, .server = Server::pulseAudio, .needsWriteBack = true, .isScaled = true,
         .decision = {.needsWriteBack = false}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(RestoreWriteBackRule::decide(row.occasion, row.server, row.needsWriteBack, row.isScaled), row.decision) << row.name;
}

TEST(RestoreWriteBackRuleTest, EntriesWritten)
{
    using Levels = QHash<QByteArray, RememberedLevel>;
    RememberedLevel notWhole = level(own);
    notWhole.channelMap = pa_channel_map{};
    const struct {
        const char *name = nullptr;
        QSet<QByteArray> keys{};
        QSet<QByteArray> forced{};
        Levels levels{};
        QHash<QByteArray, Listed> listed{};
        Server server = Server::pulseAudio;
        QList<Written> written{};
        QList<QByteArray> writtenKeys{};
        QList<QByteArray> kept{};
        QList<QByteArray> notWhole{};
    } cases[] = {
        {.name = "PulseAudio gets the own level alone",
         .keys = {player}, .forced = {player}, .levels = {{player, level(own)}}, .server = Server::pulseAudio,
         .written = {{.key = player, .levels = {own, own}}}, .writtenKeys = {player}},
        {.name = "pipewire-pulse gets the own level one step off first, since it passes on only an entry that differs from its last",
         .keys = {player}, .forced = {player}, .levels = {{player, level(own)}}, .server = Server::pipeWire,
         .written = {{.key = player, .levels = {own - 1, own - 1}}, {.key = player, .levels = {own, own}}}, .writtenKeys = {player}},
        {.name = "a silent own level steps up, not below silence",
         .keys = {player}, .forced = {player}, .levels = {{player, level(PA_VOLUME_MUTED)}}, .server = Server::pipeWire,
         .written = {{.key = player, .levels = {1, 1}}, {.key = player, .levels = {PA_VOLUME_MUTED, PA_VOLUME_MUTED}}}, .writtenKeys = {player}},
        {.name = "the output device and mute switch the server lists are kept",
         .keys = {player}, .forced = {player}, .levels = {{player, level(own)}},
         .listed = {{player, {.device = "headphones", .isMuted = true, .volume = stereo(scaled)}}}, .server = Server::pulseAudio,
         .written = {{.key = player, .device = "headphones", .levels = {own, own}, .isMuted = true}}, .writtenKeys = {player}},
        {.name = "a key the server does not list gets the application's mute state",
         .keys = {player}, .forced = {player}, .levels = {{player, level(own, true, true)}}, .server = Server::pulseAudio,
         .written = {{.key = player, .levels = {own, own}, .isMuted = true}}, .writtenKeys = {player}},
        {.name = "an entry already at the own level is kept when not forced",
         .keys = {player}, .levels = {{player, level(own)}}, .listed = {{player, {.volume = stereo(own)}}}, .server = Server::pipeWire,
         .kept = {player}},
        {.name = "an entry already at the own level is written when forced: WirePlumber's own saving does not show in the list",
         .keys = {player}, .forced = {player}, .levels = {{player, level(own)}}, .listed = {{player, {.volume = stereo(own)}}}, .server = Server::pipeWire,
         .written = {{.key = player, .levels = {own - 1, own - 1}}, {.key = player, .levels = {own, own}}}, .writtenKeys = {player}},
        {.name = "an entry at a scaled level is written when not forced",
         .keys = {player}, .levels = {{player, level(own)}}, .listed = {{player, {.volume = stereo(scaled)}}}, .server = Server::pulseAudio,
         .written = {{.key = player, .levels = {own, own}}}, .writtenKeys = {player}},
        {.name = "a key given back meanwhile is left out",
         .keys = {player, music}, .forced = {player, music}, .levels = {{player, level(own, false)}, {music, level(own)}}, .server = Server::pulseAudio,
         .written = {{.key = music, .levels = {own, own}}}, .writtenKeys = {music}},
        {.name = "a key Quib knows no level of is left out",
         .keys = {player}, .forced = {player}, .server = Server::pulseAudio},
        {.name = "a level without its channel map is never written: the server would take missing levels for silence",
         .keys = {player, music}, .forced = {player, music}, .levels = {{player, notWhole}, {music, level(own)}}, .server = Server::pulseAudio,
         .written = {{.key = music, .levels = {own, own}}}, .writtenKeys = {music}, .notWhole = {player}},
        {.name = "several keys go in one request, in the order of their names",
         .keys = {player, music}, .forced = {player, music}, .levels = {{player, level(own)}, {music, level(30000)}}, .server = Server::pulseAudio,
         .written = {{.key = player, .levels = {own, own}}, {.key = music, .levels = {30000, 30000}}}, .writtenKeys = {player, music}},
    };
    for (const auto &row : cases) {
        const RestoreWriteBackRule::Entries result = RestoreWriteBackRule::entries(row.keys, row.forced, row.levels, row.listed, row.server);
        QList<Written> written;
        for (const RestoreWriteBackRule::Entry &entry : result.entries) {
            written.append({entry.key, entry.device, StreamScaling::levelsOf(entry.volume), entry.isMuted});
            const pa_channel_map map = stereoMap();
            EXPECT_TRUE(pa_channel_map_equal(&entry.channelMap, &map)) << row.name << ": every entry carries its channel map";
        }
        EXPECT_EQ(written, row.written) << row.name;
        EXPECT_EQ(result.written, row.writtenKeys) << row.name;
        EXPECT_EQ(result.kept, row.kept) << row.name;
        EXPECT_EQ(result.notWhole, row.notWhole) << row.name;
    }
}

} // namespace
