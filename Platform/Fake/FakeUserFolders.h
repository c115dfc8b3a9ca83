#pragma once

#include "Platform/UserFolders.h"

#include <QTemporaryDir>

// The user's folders as plain fields, by default in a temporary home of the
// fake's own (removed with it), laid out as on Linux.
class FakeUserFolders final : public UserFolders {
public:
    QString home() const override { return homeFolder; }
    QString config() const override { return configFolder; }
    QString data() const override { return dataFolder; }

private:
    QTemporaryDir m_root;

public:
    QString homeFolder = m_root.path();
    QString configFolder = homeFolder + QStringLiteral("/.config");
    QString dataFolder = homeFolder + QStringLiteral("/.local/share");
};
