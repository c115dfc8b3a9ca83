#include "Settings/FocusSettingsPage.h"

#include "Monitors/FocusMonitor.h"
#include "Platform/FocusFiles.h"
#include "Platform/UserFolders.h"
#include "Platform/Workspace.h"
#include "Root/AppModel.h"
#include "Settings/FullDiskAccessWarning.h"
#include "Settings/MonitorPageParts.h"
#include "Settings/SettingsControls.h"
#include "Settings/SliderRow.h"
#include "Settings/ToggleRow.h"

#include <QLabel>

FocusSettingsPage::FocusSettingsPage(AppModel &model, FocusMonitor *focus, QWidget *parent)
    : SettingsPage(SettingsPageID::focus, parent)
{
    Preferences &preferences = model.preferences;
    ToggleRowOptions alerts;
    alerts.icon = QStringLiteral("moon.fill");
    const DesktopGuide desktop = model.services().workspace.desktopGuide();
    alerts.hint = alertsHint(desktop);
    alerts.iconColor = QColor::fromRgbF(0.55f, 0.5f, 1.0f);
    addRows(addCard(), {
                           new ToggleRow(QStringLiteral("Foco"), bindingOf(preferences.focusAlerts), alerts),
                           durationRow(preferences.focusDuration, 1, 10),
                       });

    m_line.setBinding([focus]() -> std::optional<QString> {
        if (!focus)
            return std::nullopt;
        return statusLine(focus->hasAccess(), focus->activeName());
    });
    m_status = pageNote(m_line.value().value_or(QString()));
    addWidget(m_status);
    m_followLine = m_line.addNotifier([this] {
        if (m_line.value())
            m_status->setText(*m_line.value());
    });
    showWhile(m_status, [this] { return m_line.value().has_value(); });

    // Nothing to open: what is missing is part of the desktop, not a
    // permission.
    const UserFolders &folders = model.services().folders;
    m_warning = new FullDiskAccessWarning(warningTitle(), warningExplanation(folders.displayPath(FocusFiles::directory(folders.data())), desktop),
                                          std::nullopt);
    addWidget(m_warning);
    showWhile(m_warning, [this] { return !m_line.value().has_value(); });
}

std::optional<QString> FocusSettingsPage::statusLine(bool hasAccess, const std::optional<QString> &activeName)
{
    if (!hasAccess)
        return std::nullopt;
    if (!activeName)
        return QStringLiteral("Nenhum Foco ativo agora.");
    return QStringLiteral("Agora: ") + *activeName + QStringLiteral(" ativado.");
}

QString FocusSettingsPage::warningTitle()
{
    return QStringLiteral("O Quib não vê o Não perturbe");
}

QString FocusSettingsPage::alertsHint(const DesktopGuide &desktop)
{
    if (desktop.doNotDisturbSource.isEmpty())
        return QStringLiteral("Avisa quando o Foco liga ou desliga");
    return QStringLiteral("Avisa quando %1 liga ou desliga").arg(desktop.doNotDisturb);
}

QString FocusSettingsPage::warningExplanation(const QString &folder, const DesktopGuide &desktop)
{
    if (desktop.doNotDisturbSource.isEmpty()) {
        if (desktop.doNotDisturb.isEmpty())
            return QStringLiteral("O %1 não tem um Não perturbe que o Quib possa acompanhar: não há Foco para mostrar.").arg(desktop.name);
        return QStringLiteral("O Quib não acompanha %1, e por isso não há Foco para mostrar.").arg(desktop.doNotDisturb);
    }
    QString text = QStringLiteral("O Quib acompanha %1 (%2) e o registra em %3. Sem ela, ou sem essa pasta, não há Foco para mostrar.")
                       .arg(desktop.doNotDisturb, desktop.doNotDisturbSource, folder);
    if (desktop.name.isEmpty())
        text += QStringLiteral(" O Não perturbe de outros ambientes não é visto.");
    return text;
}
