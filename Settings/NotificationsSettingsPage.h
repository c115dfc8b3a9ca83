#pragma once

#include "Preferences/Preferences.h"
#include "Monitors/AppNotificationMonitor.h"
#include "Settings/NotificationAppRow.h"
#include "Settings/SettingsPage.h"

#include <QList>
#include <QProperty>

class AppModel;
struct DesktopGuide;
class QVBoxLayout;

// The "Mensagens" page: how other applications' notifications are repeated
// in the notch, and the list of applications with a switch to mute each.
class NotificationsSettingsPage : public SettingsPage {
    Q_OBJECT
public:
    // What the page shows under its card.
    enum class Section {
        // The list of applications: the monitor reads the notifications.
        appList,
        // The box that says the notifications cannot be read.
        accessWarning,
        // Nothing: no access, and the notifications are off anyway.
        none,
    };
    static Section section(bool hasMonitor, bool hasAccess, bool appNotifications);
    // The text above the list: the Focus, and how not to see a
    // notification twice, from Quib and from the desktop, in the words of
    // `desktop`'s settings.
    static QString listNote(const DesktopGuide &desktop);
    static QString warningTitle();
    // `database`: the notification file, as the user reads it.
    static QString warningExplanation(const QString &database);

    // `monitor` is none until the app has created it.
    NotificationsSettingsPage(AppModel &model, AppNotificationMonitor *monitor, QWidget *parent = nullptr);

    Section shownSection() const { return m_section.value(); }
    // The rows of the application list, in its order.
    QList<NotificationAppRow *> appRows() const;

private:
    void addAppList();
    void rebuildAppList();

    AppModel &m_model;
    AppNotificationMonitor *const m_monitor;
    QProperty<Section> m_section;
    QProperty<QList<AppNotificationMonitor::KnownApp>> m_knownApps;
    QPropertyNotifier m_rebuild;
    QVBoxLayout *m_appList = nullptr;
};
