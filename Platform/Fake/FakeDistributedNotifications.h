#pragma once

#include "Platform/DistributedNotifications.h"
#include "Support/Observers.h"

#include <QList>

#include <map>

// Distributed notifications within one process: post() records the
// notification and delivers it to this object's observers at once.
class FakeDistributedNotifications final : public DistributedNotifications {
public:
    void post(const QString &name, const QString &object, const UserInfo &userInfo) override
    {
        posted.append(Notification{name, object, userInfo});
        deliver(Notification{name, object, userInfo});
    }
    void flush() override { ++flushes; }
    [[nodiscard]] Subscription observe(const QString &name, Handler handler) override { return m_observers[name].add(std::move(handler)); }
    [[nodiscard]] bool claimApplication(const QString &identifier) override
    {
        if (runningApplicationPid)
            return false;
        runningApplicationPid = ownPid;
        return true;
    }
    std::optional<qint64> applicationProcessId(const QString &) const override { return runningApplicationPid; }
    [[nodiscard]] bool reopenApplication(const QString &) override
    {
        ++reopenRequests;
        return runningApplicationPid.has_value();
    }
    [[nodiscard]] Subscription observeReopen(std::function<void()> handler) override { return m_reopen.add(std::move(handler)); }

    [[nodiscard]] Subscription observeMicrophoneToggle(std::function<void()> handler) override { return m_microphoneToggle.add(std::move(handler)); }

    // As if a later launch asked this instance to reopen.
    void reopen() { m_reopen.notify(); }
    // As if a desktop's shortcut asked to toggle the microphone.
    void toggleMicrophone() { m_microphoneToggle.notify(); }

    // Hands a notification to the observers, as if another process sent it.
    void deliver(const Notification &notification)
    {
        if (const auto observers = m_observers.find(notification.name); observers != m_observers.end())
            observers->second.notify(notification);
    }

    QList<Notification> posted;
    int flushes = 0;
    int reopenRequests = 0;
    std::optional<qint64> runningApplicationPid;
    qint64 ownPid = 4242;

private:
    std::map<QString, Observers<const Notification &>> m_observers;
    Observers<> m_reopen;
    Observers<> m_microphoneToggle;
};
