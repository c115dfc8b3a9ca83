#pragma once

#include "Preferences/Preferences.h"
#include "Settings/SettingsBinding.h"

#include <QProperty>
#include <QWidget>

class AccentSwitch;
class Workspace;

// The row of one application that has sent notifications: its icon, its name
// and a switch that is off while the application is muted.
class NotificationAppRow : public QWidget {
    Q_OBJECT
public:
    // `muted` is the set of muted applications' identifiers.
    NotificationAppRow(const QString &id, const QString &name, SettingsBinding<StringSet> muted, Workspace &workspace,
                       QWidget *parent = nullptr);

    QString id() const { return m_id; }
    AccentSwitch *toggle() const { return m_switch; }
    // The application's icon is drawn (the workspace found the application
    // and its icon came).
    bool hasIcon() const { return m_hasIcon; }

private:
    const QString m_id;
    AccentSwitch *m_switch;
    bool m_hasIcon = false;
    QProperty<bool> m_shown;
    QPropertyNotifier m_follow;
};
