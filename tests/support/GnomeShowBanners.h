#pragma once

#include <QProcessEnvironment>

// Turns GNOME's notification banners (show-banners of
// org.gnome.desktop.notifications) on or off with the `gsettings` tool, in
// `environment` (whose GSETTINGS_BACKEND and XDG_CONFIG_HOME say where the
// desktop's settings live), as the desktop's settings panel would from
// another process; whether the tool did it.
[[nodiscard]] bool setShowBanners(bool show, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
