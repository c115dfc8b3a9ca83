#pragma once

#include "Onboarding/PermissionsModel.h"
#include "Settings/MonitorPageParts.h"
#include "Support/RepeatingTimer.h"

#include <QProperty>
#include <QWidget>

class AppModel;
struct DesktopGuide;
class QAbstractButton;
class QLabel;

// The line under the level indicator's card: how to make finer steps when
// the media keys can be taken, else a warning that another program holds
// them, which says where the desktop's own shortcuts of the keys are
// switched off, with a button to those settings, or that
// the desktop keeps them (a Wayland session), with none. The keys' status is read
// again when the line appears and every second while the warning shows, so
// keys given back meanwhile replace the warning.
class AccessibilityHint : public QWidget {
    Q_OBJECT
public:
    static constexpr double refreshInterval = 1.0;

    explicit AccessibilityHint(AppModel &model, QWidget *parent = nullptr);

    // The warning shows unless the statuses say the permission is granted
    // (none yet counts as not granted).
    static bool showsWarning(const PermissionStatuses &statuses);
    static QString warningText(bool keysStayWithDesktop, const DesktopGuide &desktop);

    QLabel *fineSteps() const { return m_fineSteps; }
    QWidget *warning() const { return m_warning; }
    QAbstractButton *settingsButton() const { return m_settings; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followStatus();

    PermissionsModel &m_permissions;
    QProperty<bool> m_showsWarning;
    QPropertyNotifier m_followWarning;
    RepeatingTimer m_refresh;
    QLabel *m_fineSteps;
    WarningBox *m_warning;
    QAbstractButton *m_settings;
};
