#pragma once

#include <QString>

// Where the running desktop keeps the settings that Quib's texts send the
// user to, in the words of that desktop's own Brazilian Portuguese settings.
// Each phrase fits into a sentence of Quib's ("desligue o app em …"); an empty
// phrase is a setting this desktop does not have, and a guide with no name
// is a desktop Quib does not know, whose texts speak of "the system".
struct DesktopGuide {
    // The desktop as its users call it: "Xfce", "KDE Plasma".
    QString name;
    // How one application's banners are switched off there.
    QString appBanners;
    // Its do-not-disturb switch, named with its owner ("o Não incomode do
    // Xfce"), and where that switch is.
    QString doNotDisturb;
    QString doNotDisturbPlace;
    // Where Quib reads that switch from, when Quib's Focus follows it.
    QString doNotDisturbSource;
    // Where its own handler of the volume keys is switched off.
    QString volumeKeys;

    // The desktop as a sentence names it: "o Xfce", or "o sistema" for a
    // desktop Quib does not know.
    QString named() const { return name.isEmpty() ? QStringLiteral("o sistema") : QStringLiteral("o ") + name; }

    bool operator==(const DesktopGuide &) const = default;
};
