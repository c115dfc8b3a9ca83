#include "Platform/Linux/DesktopEnvironment.h"

namespace {

QStringList command(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *word : words)
        list.append(QString::fromLatin1(word));
    return list;
}

} // namespace

DesktopEnvironment DesktopEnvironment::fromNames(const QStringList &names)
{
    for (const QString &name : names) {
        const QString lower = name.toLower();
        // Unity's settings are GNOME's panels under another name.
        if (lower == QLatin1String("gnome") || lower == QLatin1String("unity"))
            return DesktopEnvironment(Kind::gnome);
        if (lower == QLatin1String("kde"))
            return DesktopEnvironment(Kind::plasma);
        if (lower == QLatin1String("xfce"))
            return DesktopEnvironment(Kind::xfce);
        if (lower == QLatin1String("mate"))
            return DesktopEnvironment(Kind::mate);
        // Cinnamon's sessions name themselves "X-Cinnamon".
        if (lower == QLatin1String("x-cinnamon") || lower == QLatin1String("cinnamon"))
            return DesktopEnvironment(Kind::cinnamon);
    }
    return DesktopEnvironment(Kind::unknown);
}

DesktopEnvironment DesktopEnvironment::current()
{
    return fromNames(qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts));
}

std::optional<QStringList> DesktopEnvironment::settingsPanelCommand(SettingsPanel panel) const
{
    // Only GNOME has a location panel. Xfce, MATE and Cinnamon have no
    // Bluetooth panel of their own: Debian's desktops bring Blueman.
    switch (m_kind) {
    case Kind::gnome:
        switch (panel) {
        case SettingsPanel::location:
            return command({"gnome-control-center", "location"});
        case SettingsPanel::bluetooth:
            return command({"gnome-control-center", "bluetooth"});
        case SettingsPanel::keyboardShortcuts:
            return command({"gnome-control-center", "keyboard"});
        }
        break;
    case Kind::plasma:
        switch (panel) {
        case SettingsPanel::location:
            return std::nullopt;
        case SettingsPanel::bluetooth:
            return command({"systemsettings", "kcm_bluetooth"});
        case SettingsPanel::keyboardShortcuts:
            return command({"systemsettings", "kcm_keys"});
        }
        break;
    case Kind::xfce:
        switch (panel) {
        case SettingsPanel::location:
            return std::nullopt;
        case SettingsPanel::bluetooth:
            return command({"blueman-manager"});
        case SettingsPanel::keyboardShortcuts:
            // The panel's PulseAudio plug-in holds the volume keys; its
            // properties open from the panel's list of items.
            return command({"xfce4-panel", "--preferences"});
        }
        break;
    case Kind::mate:
        switch (panel) {
        case SettingsPanel::location:
            return std::nullopt;
        case SettingsPanel::bluetooth:
            return command({"blueman-manager"});
        case SettingsPanel::keyboardShortcuts:
            return command({"mate-keybinding-properties"});
        }
        break;
    case Kind::cinnamon:
        switch (panel) {
        case SettingsPanel::location:
            return std::nullopt;
        case SettingsPanel::bluetooth:
            return command({"blueman-manager"});
        case SettingsPanel::keyboardShortcuts:
            return command({"cinnamon-settings", "keyboard"});
        }
        break;
    case Kind::unknown:
        break;
    }
    return std::nullopt;
}

DesktopEnvironment::DoNotDisturb DesktopEnvironment::doNotDisturb() const
{
    switch (m_kind) {
    case Kind::xfce:
        return DoNotDisturb::xfconf;
    // GNOME's key is the one that desktops without a switch of their own
    // may share; on these three it would be a switch nobody sees.
    case Kind::plasma:
    case Kind::mate:
    case Kind::cinnamon:
        return DoNotDisturb::none;
    case Kind::gnome:
    case Kind::unknown:
        break;
    }
    return DoNotDisturb::gnomeShowBanners;
}

DesktopGuide DesktopEnvironment::guide() const
{
    DesktopGuide guide;
    // The settings' names are those of each desktop's Brazilian Portuguese
    // translation.
    switch (m_kind) {
    case Kind::gnome:
        guide.name = QStringLiteral("GNOME");
        guide.appBanners = QStringLiteral("escolha o app em Configurações › Notificações e desligue “Banners de notificação”");
        guide.doNotDisturbPlace = QStringLiteral("Configurações › Notificações");
        guide.volumeKeys = QStringLiteral("em Configurações › Teclado › Atalhos de teclado › Som e mídia");
        break;
    case Kind::plasma:
        guide.name = QStringLiteral("KDE Plasma");
        guide.appBanners = QStringLiteral("escolha o app em Configurações do sistema › Notificações › Configurações do aplicativo e desmarque "
                                          "“Mostrar em pop-up”");
        guide.doNotDisturb = QStringLiteral("o Não incomodar do KDE Plasma");
        guide.doNotDisturbPlace = QStringLiteral("Configurações do sistema › Notificações");
        guide.volumeKeys = QStringLiteral("em Configurações do sistema › Atalhos › Controle de volume");
        break;
    case Kind::xfce:
        guide.name = QStringLiteral("Xfce");
        guide.appBanners = QStringLiteral("desligue o app na aba Aplicativos de Configurações › Notificações (xfce4-notifyd-config)");
        guide.doNotDisturb = QStringLiteral("o Não incomode do Xfce");
        guide.doNotDisturbPlace = QStringLiteral("Configurações › Notificações");
        guide.volumeKeys = QStringLiteral("nas propriedades do Plug-in do PulseAudio, no painel (botão direito no ícone de volume › Propriedades), "
                                          "em “Habilitar teclas de atalho para o controle do volume”");
        break;
    case Kind::mate:
        guide.name = QStringLiteral("MATE");
        guide.doNotDisturb = QStringLiteral("o Não perturbe do MATE");
        guide.doNotDisturbPlace = QStringLiteral("Centro de controle › Notificações pop-up");
        guide.volumeKeys = QStringLiteral("em Centro de controle › Atalhos de teclado › Som");
        break;
    case Kind::cinnamon:
        guide.name = QStringLiteral("Cinnamon");
        guide.volumeKeys = QStringLiteral("em Configurações do sistema › Teclado › Atalhos › Som e Mídia");
        break;
    case Kind::unknown:
        break;
    }
    // GNOME's switch is also the one followed where the desktop is unknown.
    switch (doNotDisturb()) {
    case DoNotDisturb::gnomeShowBanners:
        guide.doNotDisturb = QStringLiteral("o Não perturbe do GNOME");
        guide.doNotDisturbSource = QStringLiteral("a chave show-banners de org.gnome.desktop.notifications, do pacote gsettings-desktop-schemas");
        break;
    case DoNotDisturb::xfconf:
        guide.doNotDisturbSource = QStringLiteral("a propriedade /do-not-disturb do canal xfce4-notifyd, lida do serviço xfconfd");
        break;
    case DoNotDisturb::none:
        break;
    }
    return guide;
}
