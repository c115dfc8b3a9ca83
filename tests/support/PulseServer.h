#pragma once

#include "WirePlumberFormat.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

// A sound server of the test's own, without a sound card: a null sink
// "speakers" and a null source "mic" (PulseAudio only), reached through
// PULSE_SERVER (and PIPEWIRE_RUNTIME_DIR) by this process and by pactl. Its
// folders (runtime, state, configuration, home) are its own. Stopped when
// destroyed.
class PulseServer {
public:
    enum class Kind {
        // PulseAudio with no module but the null devices: nothing is
        // remembered between streams.
        Bare,
        // PulseAudio as distributions set it up: it remembers each
        // application's stream volume (module-stream-restore).
        PulseAudio,
        // PipeWire with WirePlumber (which remembers and restores stream
        // volumes) and pipewire-pulse, on a session bus of its own;
        // WirePlumber has a configuration of its own that needs no logind.
        PipeWire,
    };

    // Where logind is absent (PipeWire only), WirePlumber runs in a mount
    // namespace of its own in which /run/systemd holds nothing (no
    // /run/systemd/seats, as where no systemd runs); it does not start if
    // the folder is still there. Needs the right to make mount namespaces
    // (see canHideLogind()).
    enum class Logind { AsOnThisMachine, Absent };

    // `socket`: where PulseAudio listens (its folder made where missing);
    // a path in the server's own folder when empty, and always for PipeWire.
    explicit PulseServer(Kind kind = Kind::Bare, Logind logind = Logind::AsOnThisMachine, const QString &socket = QString());
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    static const char *name(Kind kind);

    Kind kind() const { return m_kind; }
    bool isReady() const { return m_ready; }
    QByteArray log() const;
    // The process that serves the clients (PulseAudio, or pipewire-pulse).
    qint64 processId() const;
    void stop();

    // Whether this process may start programs in a mount namespace of their
    // own (root may, mostly).
    static bool canHideLogind();

    // Runs pactl and gives its output.
    static QString pactl(const QStringList &arguments);

    // A stream as another client (pactl) sees it on the server.
    struct Stream {
        quint32 index = 0;
        qint64 processIdentifier = 0;
        // Per channel, raw, and the level of the first channel in decibels.
        QList<quint32> volume;
        double decibels = 0;
        // The level of each channel in decibels (minus infinity for
        // silence), in the order of `volume`.
        QList<double> channelDecibels;
    };
    // The process of each client of the server, by the client's index.
    static QHash<qint64, qint64> clientProcesses();
    // The server's streams of a kind pactl lists: "sink-inputs" (playback)
    // or "source-outputs" (recording).
    static QList<Stream> streams(const QString &kind);
    // The stream of `kind` that process `pid` plays or records, if any.
    static std::optional<Stream> stream(const QString &kind, qint64 pid);
    // The level of `pid`'s playback stream in decibels, once the server
    // reports it within 0.05 dB of `expected` (within a bounded wait), else
    // its last (NaN without a stream).
    static double settledDecibels(qint64 pid, double expected);

    // An entry of the server's memory of stream volumes, as its
    // stream-restore extension lists it.
    struct RestoreEntry {
        QByteArray name;
        QList<quint32> volume;
    };
    // Every entry; none when the server has no such memory.
    static QList<RestoreEntry> restoreEntries();
    // Writes an entry (stereo, no device, not muted) as a mixer would; true
    // once the server has taken it.
    static bool writeRestoreEntry(const RestoreEntry &entry);
    // Sets the volume of playback stream `index` (one level per channel) as
    // another client would, without starting a program; true once the
    // server has taken it.
    static bool setStreamVolume(quint32 index, const QList<quint32> &volume);
    // WirePlumber's own memory of streams (PipeWire only), as it last saved
    // it, in the format of the installed version: the level of each channel
    // by stream key ("Output/Audio:media.role:Music" to {1.0, 1.0}), or why
    // it could not be read.
    WirePlumberFormat::Memory wirePlumberMemory() const;

private:
    QProcess &start(const QString &program, const QStringList &arguments);
    bool startPipeWire(Logind logind);

    Kind m_kind;
    QTemporaryDir m_directory;
    QProcessEnvironment m_environment;
    // In the order started; the last one serves the clients.
    std::vector<std::unique_ptr<QProcess>> m_processes;
    mutable QByteArray m_log;
    // The installed WirePlumber's formats, once PipeWire starts.
    std::optional<WirePlumberFormat> m_wirePlumber;
    bool m_ready = false;
};
