#include "Platform/Linux/DesktopEnvironment.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// XDG_CURRENT_DESKTOP's names as sessions set them: the first known one
// decides.
TEST(DesktopEnvironmentTest, TheSessionsNamesPickTheDesktop)
{
    using Kind = DesktopEnvironment::Kind;
    const std::pair<QStringList, Kind> cases[] = {
        {{QStringLiteral("GNOME")}, Kind::gnome},
        {{QStringLiteral("ubuntu"), QStringLiteral("GNOME")}, Kind::gnome},
        {{QStringLiteral("GNOME-Classic"), QStringLiteral("GNOME")}, Kind::gnome},
        {{QStringLiteral("Unity")}, Kind::gnome},
        {{QStringLiteral("KDE")}, Kind::plasma},
        {{QStringLiteral("XFCE")}, Kind::xfce},
        {{QStringLiteral("MATE")}, Kind::mate},
        {{QStringLiteral("X-Cinnamon")}, Kind::cinnamon},
        {{QStringLiteral("sway")}, Kind::unknown},
        {{}, Kind::unknown},
    };
    for (const auto &[names, kind] : cases) {
        SCOPED_TRACE(names.join(u':').toStdString());
        EXPECT_EQ(DesktopEnvironment::fromNames(names).kind(), kind);
    }
}

TEST(DesktopEnvironmentTest, EachDesktopOpensItsOwnPanels)
{
    struct Case {
        const char *desktop;
        SettingsPanel panel;
        // Empty: the desktop has no such panel.
        const char *command;
    };
    const Case cases[] = {
        {"GNOME", SettingsPanel::location, "gnome-control-center location"},
        {"GNOME", SettingsPanel::bluetooth, "gnome-control-center bluetooth"},
        {"GNOME", SettingsPanel::keyboardShortcuts, "gnome-control-center keyboard"},
        {"KDE", SettingsPanel::location, ""},
        {"KDE", SettingsPanel::bluetooth, "systemsettings kcm_bluetooth"},
        {"KDE", SettingsPanel::keyboardShortcuts, "systemsettings kcm_keys"},
        {"XFCE", SettingsPanel::location, ""},
        {"XFCE", SettingsPanel::bluetooth, "blueman-manager"},
        {"XFCE", SettingsPanel::keyboardShortcuts, "xfce4-panel --preferences"},
        {"MATE", SettingsPanel::location, ""},
        {"MATE", SettingsPanel::bluetooth, "blueman-manager"},
        {"MATE", SettingsPanel::keyboardShortcuts, "mate-keybinding-properties"},
        {"X-Cinnamon", SettingsPanel::location, ""},
        {"X-Cinnamon", SettingsPanel::bluetooth, "blueman-manager"},
        {"X-Cinnamon", SettingsPanel::keyboardShortcuts, "cinnamon-settings keyboard"},
        {"sway", SettingsPanel::location, ""},
        {"sway", SettingsPanel::bluetooth, ""},
        {"sway", SettingsPanel::keyboardShortcuts, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + std::to_string(int(c.panel)));
        const auto command = DesktopEnvironment::fromNames({QString::fromLatin1(c.desktop)}).settingsPanelCommand(c.panel);
        if (*c.command)
            EXPECT_EQ(command, words(c.command));
        else
            EXPECT_EQ(command, std::nullopt);
    }
}

// One switch per desktop, chosen at start; GNOME's key stays where the
// desktop has none of its own to show, and the guide names exactly the
// switch followed.
TEST(DesktopEnvironmentTest, TheFocusFollowsTheDesktopsOwnDoNotDisturb)
{
    using DoNotDisturb = DesktopEnvironment::DoNotDisturb;
    struct Case {
        const char *desktop;
        DoNotDisturb followed;
        const char *named;
    };
    const Case cases[] = {
        {"GNOME", DoNotDisturb::gnomeShowBanners, "show-banners"},
        {"XFCE", DoNotDisturb::xfconf, "xfce4-notifyd"},
        {"KDE", DoNotDisturb::none, ""},
        {"MATE", DoNotDisturb::none, ""},
        {"X-Cinnamon", DoNotDisturb::none, ""},
        {"sway", DoNotDisturb::gnomeShowBanners, "show-banners"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.desktop);
        const DesktopEnvironment desktop = DesktopEnvironment::fromNames({QString::fromLatin1(c.desktop)});
        EXPECT_EQ(desktop.doNotDisturb(), c.followed);
        const QString source = desktop.guide().doNotDisturbSource;
        if (*c.named)
            EXPECT_TRUE(source.contains(QString::fromLatin1(c.named))) << source.toStdString();
        else
            EXPECT_TRUE(source.isEmpty()) << source.toStdString();
    }
}
