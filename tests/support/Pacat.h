#pragma once

#include "Platform/AudioSystem.h"

#include <QProcess>

#include <optional>

// pacat playing silence (at the raw volume given, if any) or recording, on
// the sound server of the environment; ends when destroyed.
class Pacat {
public:
    // `OnALine`: the process id is known before the stream exists, as the
    // shell becomes pacat once startStream() sends it a line.
    enum class Start { Now, OnALine };

    explicit Pacat(AudioStream::Direction direction, std::optional<int> volume = std::nullopt, Start start = Start::Now);
    ~Pacat();
    Pacat(const Pacat &) = delete;
    Pacat &operator=(const Pacat &) = delete;

    qint64 pid() const { return m_process.processId(); }
    void startStream() { m_process.write("go\n"); }
    void end() { m_process.terminate(); }

private:
    QProcess m_process;
};
