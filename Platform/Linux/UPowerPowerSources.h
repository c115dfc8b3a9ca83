#pragma once

#include "Platform/PowerSources.h"
#include "Support/Observers.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMap>
#include <QObject>
#include <QVariantMap>

class QDBusServiceWatcher;

// The battery from UPower's display device on the system bus, whether the
// charger is plugged in from UPower's line-power devices (from the battery's
// state only on a computer where UPower lists none), and the power-saving
// mode from power-profiles-daemon (its "power-saver" profile),
// under either of the names the daemon answers to. Both are mirrored from
// their change signals, so reads never wait for the bus; until UPower's
// first answer there is no battery, and that answer counts as a change. A
// daemon that leaves the bus takes its state with it; one that comes back is
// read again.
class UPowerPowerSources final : public QObject, public PowerSources {
    Q_OBJECT
public:
    // Whether UPower runs on `bus` or the bus can start it.
    static bool isAvailable(const QDBusConnection &bus);

    explicit UPowerPowerSources(const QDBusConnection &bus);

    std::optional<InternalBattery> internalBattery() const override;
    bool isLowPowerModeEnabled() const override { return m_lowPowerMode.value_or(false); }
    [[nodiscard]] Subscription observeChanges(Handler handler) override { return m_changes.add(std::move(handler)); }
    [[nodiscard]] Subscription observeLowPowerMode(Handler handler) override { return m_lowPowerModeChanges.add(std::move(handler)); }

private Q_SLOTS:
    void deviceChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated, const QDBusMessage &message);
    void deviceAdded(const QDBusObjectPath &path);
    void deviceRemoved(const QDBusObjectPath &path);
    void profilesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void readDevice();
    void readLinePowers();
    void readLinePower(const QString &path);
    void readProfiles(const QString &service);
    bool isOnACPower() const;
    void applyDevice(const QVariantMap &changed);
    void applyProfile(const QVariantMap &changed);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher;
    // The display device's properties as last reported; empty while UPower
    // has not answered or is gone.
    QVariantMap m_device;
    // UPower's line-power devices by object path: whether each is online.
    QMap<QString, bool> m_linePowers;
    // Without line-power devices: whether the charger powers the computer,
    // as the last battery state that said so (an unknown state keeps it).
    bool m_onACPower = false;
    // None until a profiles daemon has answered.
    std::optional<bool> m_lowPowerMode;
    Observers<> m_changes;
    Observers<> m_lowPowerModeChanges;
};
