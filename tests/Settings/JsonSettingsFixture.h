#pragma once

#include "Platform/Fake/FakePlatform.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Platform/Services.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// The fake services with the real JSON settings store in place of the fake one.
inline Services servicesWithJsonSettings(FakePlatform &platform, JsonUserDefaults &defaults)
{
    const Services fakes = platform.services();
    return Services{fakes.scheduler, defaults, fakes.notifications, fakes.workspace, fakes.soundPlayer, fakes.audio,
                    fakes.keyCapture, fakes.windowServer, fakes.screens, fakes.eventStore, fakes.location, fakes.credentials,
                    fakes.pointer, fakes.backlights, fakes.updates, fakes.powerSources, fakes.bluetooth, fakes.sessionLock, fakes.loginItems};
}

// The settings file as written so far.
inline QJsonObject storedSettings(JsonUserDefaults &defaults)
{
    defaults.synchronize();
    QFile file(defaults.path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}
