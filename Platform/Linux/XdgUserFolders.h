#pragma once

#include "Platform/UserFolders.h"

// The XDG base folders as Qt reads them from the environment, read when
// asked: $HOME, $XDG_CONFIG_HOME (else ~/.config), $XDG_DATA_HOME (else
// ~/.local/share).
class XdgUserFolders final : public UserFolders {
public:
    QString home() const override;
    QString config() const override;
    QString data() const override;
};
