#pragma once

#include <QProcess>
#include <QProcessEnvironment>

// The toolkit's floor, run beside the app until destroyed:
// quib-waveform-reference (bench/reference), a bare widget painting the
// waveform's five bars at the app's frame rate, on the display
// `environment` names.
class WaveformFloor {
public:
    explicit WaveformFloor(const QProcessEnvironment &environment);
    ~WaveformFloor();
    WaveformFloor(const WaveformFloor &) = delete;
    WaveformFloor &operator=(const WaveformFloor &) = delete;

    static QString program();

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
};
