#include "Settings/AccessibilityHint.h"

#include "Platform/Workspace.h"
#include "Root/AppModel.h"
#include "Settings/MonitorPageParts.h"
#include "Shared/Widgets/SettingsButton.h"
#include "Shared/Widgets/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AccessibilityHint::AccessibilityHint(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_permissions(model.permissions)
    , m_refresh(model.services().scheduler)
    , m_fineSteps(pageNote(QStringLiteral("Use Alt+Shift junto com as teclas para ajustes mais finos."), this))
    , m_warning(new WarningBox(this))
    , m_settings(new SettingsButton(QStringLiteral("Abrir Ajustes"), SettingsButton::Look::standard, m_warning))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_fineSteps);
    column->addWidget(m_warning);

    auto *row = new QHBoxLayout(m_warning);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(warningSymbol(m_warning), 0, Qt::AlignVCenter);
    QLabel *text = SettingsText::label(warningText(m_permissions.mediaKeysStayWithDesktop(), model.services().workspace.desktopGuide()), 12, QFont::Normal,
                                       SettingsText::primary(), m_warning);
    text->setWordWrap(true);
    row->addWidget(text, 1, Qt::AlignVCenter);
    row->addWidget(m_settings, 0, Qt::AlignVCenter);
    // No setting of a desktop that keeps the keys gives them away.
    m_settings->setVisible(!m_permissions.mediaKeysStayWithDesktop());
    // The same request as onboarding's: the keyboard settings, where the
    // other program's shortcuts are turned off, while the keys are still
    // held. The statuses are left to the refresh below.
    connect(m_settings, &QAbstractButton::clicked, this, [this] { m_permissions.request(PermissionKind::accessibility); });

    m_showsWarning.setBinding([this] { return showsWarning(m_permissions.statuses()); });
    m_followWarning = m_showsWarning.addNotifier([this] { followStatus(); });
    followStatus();
}

QString AccessibilityHint::warningText(bool keysStayWithDesktop, const DesktopGuide &desktop)
{
    if (keysStayWithDesktop)
        return QStringLiteral("Numa sessão Wayland, as teclas de volume e de brilho ficam com %1, que mostra o próprio indicador.").arg(desktop.named());
    return QStringLiteral("Outro programa está usando as teclas de volume ou de brilho, e o Quib não consegue capturá-las. ")
        + PermissionsModel::volumeKeysAdvice(desktop);
}

bool AccessibilityHint::showsWarning(const PermissionStatuses &statuses)
{
    const auto found = statuses.constFind(PermissionKind::accessibility);
    return found == statuses.constEnd() || *found != PermissionStatus::granted;
}

void AccessibilityHint::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A permission granted while the line was not shown: nothing else reads
    // it again until onboarding opens.
    m_permissions.refresh();
    followStatus();
}

void AccessibilityHint::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_refresh.stop();
}

void AccessibilityHint::followStatus()
{
    const bool warning = m_showsWarning.value();
    m_fineSteps->setVisible(!warning);
    m_warning->setVisible(warning);
    if (warning && isVisible()) {
        if (!m_refresh.isActive())
            m_refresh.start(refreshInterval, [this] { m_permissions.refresh(); });
    } else {
        m_refresh.stop();
    }
}
