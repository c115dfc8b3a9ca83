#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The files of the installed WirePlumber, whose formats changed with 0.5:
// 0.4 reads Lua scripts (bluetooth.lua.d/...) and saves the levels of
// streams in the state file "restore-stream", a line "key:field=value" per
// field; 0.5 reads SPA-JSON fragments (wireplumber.conf.d/...) and saves
// them in "stream-properties", a JSON object per key. Chosen once, by the
// version `wireplumber --version` reports.
class WirePlumberFormat {
public:
    enum class Generation {
        // 0.4: Lua configuration, "restore-stream".
        lua,
        // 0.5 and later: SPA-JSON configuration, "stream-properties".
        spaJson,
    };

    // The installed WirePlumber's; none (with the reason in `error`) when
    // there is none or its version is not understood.
    static std::optional<WirePlumberFormat> installed(QString &error);

    // Writes a configuration under `configHome` (WirePlumber's
    // XDG_CONFIG_HOME) in which the Bluetooth monitor does not watch the
    // seat through logind; whether it did.
    [[nodiscard]] bool writeNoLogindConfiguration(const QString &configHome) const;

    // What WirePlumber saved of stream levels, as read from its state file.
    struct Memory {
        // The level of each channel (1.0 is the full level) by stream key,
        // such as "Output/Audio:media.role:Music".
        QHash<QString, QList<double>> channelVolumes;
        // Why the file could not be read (missing, or not in the format of
        // this version); empty when it was.
        QString error;
    };
    // Reads it under `stateHome` (WirePlumber's XDG_STATE_HOME).
    Memory readMemory(const QString &stateHome) const;

private:
    // The same from a state file's contents.
    Memory parseMemory(const QByteArray &contents) const;

    explicit WirePlumberFormat(Generation generation)
        : m_generation(generation)
    {
    }

    Generation m_generation;
};
