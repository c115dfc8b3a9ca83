#include "GnomeShowBanners.h"

#include "Wait.h"

#include <QProcess>

bool setShowBanners(bool show, const QProcessEnvironment &environment)
{
    QProcess gsettings;
    gsettings.setProcessEnvironment(environment);
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners"),
                                                  show ? QStringLiteral("true") : QStringLiteral("false")});
    return waitForEnd(gsettings, 15000) && gsettings.exitCode() == 0;
}
