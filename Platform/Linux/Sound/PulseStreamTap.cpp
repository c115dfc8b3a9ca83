#include "Platform/Linux/Sound/PulseStreamTap.h"

#include "Platform/Linux/Sound/PulseAudioSystem.h"

#include <utility>

PulseStreamTap::PulseStreamTap(PulseAudioSystem &system, QList<AudioObjectID> processes, float gain)
    : m_system(&system)
    , m_processes(std::move(processes))
    , m_gain(gain)
{
    system.tapStarted(this);
}

PulseStreamTap::~PulseStreamTap()
{
    if (m_system)
        m_system->tapEnded(this);
}

void PulseStreamTap::setGain(float gain)
{
    m_gain = gain;
    if (m_system)
        m_system->tapChanged(this);
}

bool PulseStreamTap::covers(qint64 processIdentifier) const
{
    return processIdentifier > 0 && m_processes.contains(AudioObjectID(processIdentifier));
}
