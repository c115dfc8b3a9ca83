#include "WaveformFloor.h"

#include "Wait.h"

namespace {

const QString program = QStringLiteral(QUIB_BINARY_DIR "/bin/quib-waveform-reference");

} // namespace

WaveformFloor::WaveformFloor(const QProcessEnvironment &environment, Motion motion)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(program, motion == Motion::still ? QStringList{QStringLiteral("--still")} : QStringList());
    m_process.waitForStarted();
}

WaveformFloor::~WaveformFloor()
{
    endProcess(m_process, 5000);
}
