#include "WaveformFloor.h"

#include "Wait.h"

WaveformFloor::WaveformFloor(const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(program(), {});
    m_process.waitForStarted();
}

WaveformFloor::~WaveformFloor()
{
    endProcess(m_process, 5000);
}

QString WaveformFloor::program()
{
    return QStringLiteral(QUIB_BINARY_DIR "/bin/quib-waveform-reference");
}
