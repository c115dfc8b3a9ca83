#pragma once

#include "Platform/Linux/JsonUserDefaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// The settings file as written so far.
inline QJsonObject storedSettings(JsonUserDefaults &defaults)
{
    defaults.synchronize();
    QFile file(defaults.path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}
