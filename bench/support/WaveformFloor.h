#pragma once

#include <QProcess>
#include <QProcessEnvironment>

// The toolkit's floor, run beside the app until destroyed:
// quib-waveform-reference (bench/reference), a bare widget painting the
// waveform's five bars at the app's frame rate, or once for an idle app's
// floor, on the display `environment` names.
class WaveformFloor {
public:
    enum class Motion { bouncing, still };

    explicit WaveformFloor(const QProcessEnvironment &environment, Motion motion = Motion::bouncing);
    ~WaveformFloor();
    WaveformFloor(const WaveformFloor &) = delete;
    WaveformFloor &operator=(const WaveformFloor &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
};
