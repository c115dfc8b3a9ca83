#include "Pacat.h"

#include "Wait.h"

Pacat::Pacat(AudioStream::Direction direction, std::optional<int> volume, Start start)
{
    const bool playback = direction == AudioStream::Direction::Playback;
    const bool waitsForALine = start == Start::OnALine;
    QStringList arguments{playback ? QStringLiteral("--playback") : QStringLiteral("--record")};
    if (volume)
        arguments.append(QStringLiteral("--volume=%1").arg(*volume));
    if (playback && !waitsForALine)
        m_process.setStandardInputFile(QStringLiteral("/dev/zero"));
    m_process.setStandardOutputFile(QProcess::nullDevice());
    if (waitsForALine)
        m_process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("read line; exec pacat ") + arguments.join(u' ') + QStringLiteral(" < /dev/zero")});
    else
        m_process.start(QStringLiteral("pacat"), arguments);
    m_process.waitForStarted(5000);
}

Pacat::~Pacat()
{
    endProcess(m_process, 5000);
}
