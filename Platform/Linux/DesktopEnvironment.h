#pragma once

#include "Platform/DesktopGuide.h"
#include "Platform/Workspace.h"

#include <QStringList>

#include <optional>

// The desktop the session runs, from XDG_CURRENT_DESKTOP, and all that Quib
// knows of it: the commands that open its settings, where Quib's texts send
// the user, and which do-not-disturb switch Quib's Focus follows.
class DesktopEnvironment {
public:
    enum class Kind { unknown, gnome, plasma, xfce, mate, cinnamon };
    // The switch Quib's Focus follows on this desktop.
    enum class DoNotDisturb { none, gnomeShowBanners, xfconf };

    // The first of `names` (XDG_CURRENT_DESKTOP's, in its order) that Quib
    // knows.
    static DesktopEnvironment fromNames(const QStringList &names);
    // The session's desktop.
    static DesktopEnvironment current();

    Kind kind() const { return m_kind; }
    // The command that opens `panel` in this desktop's settings; none where
    // it has no such panel.
    std::optional<QStringList> settingsPanelCommand(SettingsPanel panel) const;
    DesktopGuide guide() const;
    DoNotDisturb doNotDisturb() const;

private:
    explicit DesktopEnvironment(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
};
