#include "WirePlumberFormat.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

std::optional<WirePlumberFormat> WirePlumberFormat::installed(QString &error)
{
    QProcess wireplumber;
    wireplumber.setProcessChannelMode(QProcess::MergedChannels);
    wireplumber.start(QStringLiteral("wireplumber"), {QStringLiteral("--version")});
    if (!wireplumber.waitForFinished(10000) || wireplumber.exitStatus() != QProcess::NormalExit || wireplumber.exitCode() != 0) {
        error = QStringLiteral("wireplumber --version did not answer: ") + wireplumber.errorString();
        return std::nullopt;
    }
    // "Linked with libwireplumber 0.5.8": the library that runs.
    const QString answer = QString::fromUtf8(wireplumber.readAll());
    const QRegularExpressionMatch version = QRegularExpression(QStringLiteral(R"(Linked with libwireplumber (\d+)\.(\d+))")).match(answer);
    if (!version.hasMatch()) {
        error = QStringLiteral("no version in wireplumber's answer: ") + answer;
        return std::nullopt;
    }
    const int major = version.captured(1).toInt();
    const int minor = version.captured(2).toInt();
    if (major == 0 && minor < 4) {
        error = QStringLiteral("WirePlumber %1.%2 is older than any this knows").arg(major).arg(minor);
        return std::nullopt;
    }
    return WirePlumberFormat(major == 0 && minor == 4 ? Generation::lua : Generation::spaJson);
}

bool WirePlumberFormat::writeNoLogindConfiguration(const QString &configHome) const
{
    const bool isLua = m_generation == Generation::lua;
    const QString folder = configHome + (isLua ? QStringLiteral("/wireplumber/bluetooth.lua.d") : QStringLiteral("/wireplumber/wireplumber.conf.d"));
    const QByteArray contents = isLua ? QByteArray("bluez_monitor.properties[\"with-logind\"] = false\n")
                                      : QByteArray("wireplumber.profiles = {\n  main = {\n    monitor.bluez.seat-monitoring = disabled\n  }\n}\n");
    QFile file(folder + (isLua ? QStringLiteral("/51-no-logind.lua") : QStringLiteral("/51-no-logind.conf")));
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

WirePlumberFormat::Memory WirePlumberFormat::readMemory(const QString &stateHome) const
{
    QFile file(stateHome + (m_generation == Generation::lua ? QStringLiteral("/wireplumber/restore-stream") : QStringLiteral("/wireplumber/stream-properties")));
    if (!file.open(QIODevice::ReadOnly))
        return {.channelVolumes = {}, .error = QStringLiteral("no state file %1: %2").arg(file.fileName(), file.errorString())};
    return parseMemory(file.readAll());
}

WirePlumberFormat::Memory WirePlumberFormat::parseMemory(const QByteArray &contents) const
{
    Memory memory;
    const QString fieldSuffix = QStringLiteral(":channelVolumes");
    for (const QByteArray &line : contents.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Blank lines and the group's "[...]" line.
        if (line.trimmed().isEmpty() || line.startsWith('['))
            continue;
        if (equals <= 0) {
            memory.error = QStringLiteral("a line without a key: ") + QString::fromUtf8(line);
            return memory;
        }
        const QString key = QString::fromUtf8(line.left(equals));
        const QByteArray value = line.mid(equals + 1);
        QList<double> levels;
        bool isLevel = true;
        if (m_generation == Generation::lua) {
            // "key:volume=1.0", "key:channelVolumes=1.0;1.0;", ...
            if (!key.endsWith(fieldSuffix))
                continue;
            for (const QByteArray &level : value.split(';')) {
                if (!level.isEmpty())
                    levels.append(level.toDouble(&isLevel));
                if (!isLevel)
                    break;
            }
            if (isLevel)
                memory.channelVolumes.insert(key.chopped(fieldSuffix.size()), levels);
        } else {
            // key={"volume":1.0, "channelVolumes":[1.0, 1.0], ...}
            const QJsonDocument document = QJsonDocument::fromJson(value);
            if (!document.isObject()) {
                memory.error = QStringLiteral("not a JSON object under ") + key;
                return memory;
            }
            const QJsonValue channels = document.object().value(QStringLiteral("channelVolumes"));
            if (channels.isUndefined())
                continue;
            isLevel = channels.isArray();
            for (const QJsonValue &level : channels.toArray()) {
                isLevel = isLevel && level.isDouble();
                levels.append(level.toDouble());
            }
            if (isLevel)
                memory.channelVolumes.insert(key, levels);
        }
        if (!isLevel) {
            memory.error = QStringLiteral("levels that are no numbers under ") + key;
            return memory;
        }
    }
    return memory;
}
