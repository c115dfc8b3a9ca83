#include "SoundApps.h"

#include "SilenceFile.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

SoundApps::SoundApps()
{
    QDir().mkpath(dataHome() + QStringLiteral("/applications"));
    QDir().mkpath(m_folder.filePath(QStringLiteral("bin")));
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
}

SoundApps::~SoundApps()
{
    for (const auto &player : m_players)
        endProcess(*player, 5000);
    qunsetenv("XDG_DATA_HOME");
}

void SoundApps::addApplication(const QString &id, const QString &name, const QColor &iconColour, Player player)
{
    m_playerOf.insert(id, player);
    const QString iconPath = m_folder.filePath(id + QStringLiteral(".png"));
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(iconColour);
    icon.save(iconPath);

    // pacat under another name: the executable stays pacat, but the command
    // line and the process name are the entry's program. Exec names it by
    // its full path, as GLib skips an entry whose program is not found.
    const QString program = m_folder.filePath(QStringLiteral("bin/") + id);
    QFile::link(QStandardPaths::findExecutable(player == Player::PwCat ? QStringLiteral("pw-cat") : QStringLiteral("pacat")), program);

    QFile entry(dataHome() + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"));
    EXPECT_TRUE(entry.open(QIODevice::WriteOnly)) << entry.fileName().toStdString();
    entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nIcon=%3\n").arg(name, program, iconPath).toUtf8());
}

QString SoundApps::silence()
{
    const QString path = m_folder.filePath(QStringLiteral("silence.wav"));
    // Two minutes, for pw-cat, which plays files only.
    if (!QFile::exists(path) && !writeSilenceFile(path, 120))
        qWarning("could not write %s", qPrintable(path));
    return path;
}

qint64 SoundApps::play(const QString &id, std::optional<int> volume, const QString &role, std::optional<int> channels)
{
    // --raw: pacat picks its mode from its own name otherwise.
    QStringList arguments{QStringLiteral("--playback"), QStringLiteral("--raw")};
    if (volume)
        arguments.append(QStringLiteral("--volume=%1").arg(*volume));
    if (channels)
        arguments.append(QStringLiteral("--channels=%1").arg(*channels));
    if (!role.isEmpty())
        arguments.append(QStringLiteral("--property=media.role=") + role);
    if (m_playerOf.value(id) == Player::PwCat) {
        arguments = QStringList{QStringLiteral("--playback"), silence()};
        if (!role.isEmpty())
            arguments += QStringList{QStringLiteral("-P"), QStringLiteral("{ media.role=%1 }").arg(role)};
    }
    auto player = std::make_unique<QProcess>();
    player->setStandardInputFile(QStringLiteral("/dev/zero"));
    player->setStandardOutputFile(QProcess::nullDevice());
    player->start(m_folder.filePath(QStringLiteral("bin/") + id), arguments);
    player->waitForStarted(5000);
    const qint64 pid = player->processId();
    m_players.push_back(std::move(player));
    return pid;
}

void SoundApps::stop(qint64 pid)
{
    for (const auto &player : m_players) {
        if (player->processId() == pid)
            endProcess(*player, 5000);
    }
}
