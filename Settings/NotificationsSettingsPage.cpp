#include "Settings/NotificationsSettingsPage.h"

#include "Platform/NotificationDatabase.h"
#include "Platform/UserFolders.h"
#include "Platform/Workspace.h"
#include "Root/AppModel.h"
#include "Settings/FullDiskAccessWarning.h"
#include "Settings/SettingsControls.h"
#include "Settings/SettingsValueText.h"
#include "Settings/SliderRow.h"
#include "Settings/ToggleRow.h"
#include "Shared/AppColors.h"
#include "Shared/Widgets/ElidedLabel.h"
#include "Shared/Widgets/SettingsText.h"

#include <QLabel>
#include <QVBoxLayout>

NotificationsSettingsPage::Section NotificationsSettingsPage::section(bool hasMonitor, bool hasAccess, bool appNotifications)
{
    if (hasMonitor && hasAccess)
        return Section::appList;
    if (appNotifications)
        return Section::accessWarning;
    return Section::none;
}

NotificationsSettingsPage::NotificationsSettingsPage(AppModel &model, AppNotificationMonitor *monitor, QWidget *parent)
    : SettingsPage(SettingsPageID::notifications, parent)
    , m_model(model)
    , m_monitor(monitor)
{
    Preferences &preferences = m_model.preferences;
    SettingsCard *card = addCard();
    ToggleRow::Options messagesIcon;
    messagesIcon.icon = QStringLiteral("message.fill");
    messagesIcon.iconColor = AppColors::messagesGreen();
    card->addRow(new ToggleRow(QStringLiteral("Mensagens no notch"), bindingOf(preferences.appNotifications), messagesIcon));
    card->addDivider();
    card->addRow(new SliderRow(QStringLiteral("Duração"), bindingOf(preferences.notificationDuration), 2, 15, 1,
                               SettingsValueText::inWholeUnits(QStringLiteral("s"))));
    card->addDivider();
    ToggleRow::Options hideContent;
    hideContent.hint = QStringLiteral("Mostra só o app e “Nova notificação”");
    card->addRow(new ToggleRow(QStringLiteral("Esconder o conteúdo"), bindingOf(preferences.hideNotificationContent), hideContent));
    card->addDivider();
    // The same setting as the "Avisos" page's frontmost switch.
    card->addRow(new ToggleRow(QStringLiteral("Não mostrar se o app já estiver na frente"), bindingOf(preferences.externalSkipFrontmost)));

    m_section.setBinding([this, &preferences] {
        return section(m_monitor != nullptr, m_monitor && m_monitor->hasAccess(), preferences.appNotifications.value());
    });
    addAppList();
    // No permission to grant: the box names the file to check.
    const UserFolders &folders = m_model.services().folders;
    auto *warning = new FullDiskAccessWarning(warningTitle(), warningExplanation(folders.displayPath(NotificationDatabase::pathIn(folders.data()))),
                                              std::nullopt);
    addWidget(warning);
    showWhile(warning, [this] { return m_section.value() == Section::accessWarning; });
}

QString NotificationsSettingsPage::listNote(const DesktopGuide &desktop)
{
    QString focus;
    if (!desktop.doNotDisturbSource.isEmpty() && !desktop.doNotDisturbPlace.isEmpty())
        focus = QStringLiteral("Com o Foco ativo (%1, em %2), nada aparece no notch. ").arg(desktop.doNotDisturb, desktop.doNotDisturbPlace);
    else if (!desktop.doNotDisturbSource.isEmpty())
        focus = QStringLiteral("Com o Foco ativo (%1), nada aparece no notch. ").arg(desktop.doNotDisturb);
    else if (!desktop.doNotDisturb.isEmpty())
        focus = QStringLiteral("O Quib não acompanha %1: com ele ligado, as mensagens continuam aparecendo no notch. ").arg(desktop.doNotDisturb);
    QString system = desktop.named();
    system[0] = system[0].toUpper();
    if (desktop.name.isEmpty())
        return focus
            + QStringLiteral("O sistema também continua mostrando as notificações: para não ver a mesma mensagem duas vezes, desligue os banners do app "
                             "nos ajustes de notificações do sistema, ou desligue o app na lista abaixo para que só o sistema o mostre.");
    if (desktop.appBanners.isEmpty())
        return focus
            + QStringLiteral("%1 também continua mostrando as notificações, e não as desliga por app: para não ver a mesma mensagem duas vezes, "
                             "desligue o app na lista abaixo para que só %2 o mostre.")
                  .arg(system, desktop.named());
    return focus
        + QStringLiteral("%1 também continua mostrando as notificações: para não ver a mesma mensagem duas vezes, %2, ou desligue o app na lista "
                         "abaixo para que só %3 o mostre.")
              .arg(system, desktop.appBanners, desktop.named());
}

QString NotificationsSettingsPage::warningTitle()
{
    return QStringLiteral("Não deu para ler as notificações");
}

QString NotificationsSettingsPage::warningExplanation(const QString &database)
{
    return QStringLiteral("O Linux não guarda as notificações dos apps. O Quib as anota, sem alterar nada, em %1 enquanto roda, mas "
                          "esse arquivo não pôde ser lido. Confira se ele existe e se você pode lê-lo.")
        .arg(database);
}

void NotificationsSettingsPage::addAppList()
{
    const auto listShown = [this] { return m_section.value() == Section::appList; };
    QLabel *note = addText(listNote(m_model.services().workspace.desktopGuide()));
    showWhile(note, listShown);
    showWhile(addSectionLabel(QStringLiteral("Apps")), listShown);

    auto *list = new QWidget;
    m_appList = new QVBoxLayout(list);
    m_appList->setContentsMargins(0, 0, 0, 0);
    addWidget(list);
    showWhile(list, listShown);

    if (m_monitor)
        m_knownApps.setBinding([monitor = m_monitor] { return monitor->knownApps(); });
    rebuildAppList();
    m_rebuild = m_knownApps.addNotifier([this] { rebuildAppList(); });
}

void NotificationsSettingsPage::rebuildAppList()
{
    while (QLayoutItem *item = m_appList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *card = new SettingsCard;
    const QList<AppNotificationMonitor::KnownApp> apps = m_knownApps.value();
    if (apps.isEmpty()) {
        QLabel *empty = SettingsText::label(QStringLiteral("Os apps aparecem aqui depois da primeira notificação."), 12, QFont::Normal,
                                            SettingsText::secondary(), card);
        empty->setWordWrap(true);
        empty->setContentsMargins(12, 12, 12, 12);
        card->addRow(empty);
    }
    for (qsizetype i = 0; i < apps.size(); ++i) {
        if (i > 0)
            card->addDivider();
        card->addRow(new NotificationAppRow(apps[i].id, apps[i].name, bindingOf(m_model.preferences.mutedNotificationApps),
                                            m_model.services().workspace, card));
    }
    m_appList->addWidget(card);
}

QList<NotificationAppRow *> NotificationsSettingsPage::appRows() const
{
    QList<NotificationAppRow *> rows;
    if (QLayoutItem *item = m_appList->itemAt(0))
        rows = item->widget()->findChildren<NotificationAppRow *>(Qt::FindDirectChildrenOnly);
    return rows;
}
