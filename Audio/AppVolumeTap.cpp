#include "Audio/AppVolumeTap.h"

std::unique_ptr<AppVolumeTap> AppVolumeTap::create(AudioSystem &audio, const QString &appID, const QList<AudioObjectID> &processObjects,
                                                   const QString &outputUID, float gain)
{
    std::unique_ptr<AppVolumeTap> tap(new AppVolumeTap(appID, processObjects, outputUID, gain));
    AudioTapDescription description;
    description.name = QStringLiteral("Quib volume ") + appID;
    description.processObjects = processObjects;
    description.outputDevice = outputUID;
    description.gain = gain;
    tap->m_tap = audio.createTap(description);
    if (!tap->m_tap)
        return nullptr;
    return tap;
}

AppVolumeTap::AppVolumeTap(const QString &appID, const QList<AudioObjectID> &processObjects, const QString &outputUID, float gain)
    : m_appID(appID)
    , m_processObjects(processObjects)
    , m_outputUID(outputUID)
    , m_gain(gain)
{
}

AppVolumeTap::~AppVolumeTap()
{
    stop();
}

void AppVolumeTap::setGain(float gain)
{
    m_gain = gain;
    if (m_tap)
        m_tap->setGain(gain);
}

void AppVolumeTap::stop()
{
    m_tap.reset();
}
