#include "Platform/Linux/UPowerPowerSources.h"

#include "Platform/Linux/DBusSignal.h"
#include "Support/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <algorithm>

namespace {

const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString displayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// power-profiles-daemon answers under its newer name and, for older
// clients, its first one; each name has its own object and interface.
struct ProfilesName {
    QString service;
    QString path;
};
const ProfilesName profilesNames[] = {
    {QStringLiteral("org.freedesktop.UPower.PowerProfiles"), QStringLiteral("/org/freedesktop/UPower/PowerProfiles")},
    {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles")},
};

// UPower's device types and battery states.
constexpr uint linePowerType = 1;
constexpr uint batteryType = 2;
enum BatteryState : uint {
    unknownState = 0,
    charging = 1,
    discharging = 2,
    empty = 3,
    fullyCharged = 4,
    pendingCharge = 5,
    pendingDischarge = 6,
};

} // namespace

bool UPowerPowerSources::isAvailable(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(upowerService) || bus.interface()->activatableServiceNames().value().contains(upowerService);
}

UPowerPowerSources::UPowerPowerSources(const QDBusConnection &bus)
    : m_bus(bus)
    , m_watcher(new QDBusServiceWatcher(this))
{
    m_watcher->setConnection(m_bus);
    m_watcher->addWatchedService(upowerService);
    // Every device's changes: the display device's and the line powers'.
    DBusSignal{upowerService, QString(), propertiesInterface, QStringLiteral("PropertiesChanged")}
        .follow(m_bus, this, SLOT(deviceChanged(QString, QVariantMap, QStringList, QDBusMessage)), "the changes of the batteries and line powers");
    DBusSignal{upowerService, upowerPath, upowerService, QStringLiteral("DeviceAdded")}.follow(m_bus, this, SLOT(deviceAdded(QDBusObjectPath)),
                                                                                                "the power devices added");
    DBusSignal{upowerService, upowerPath, upowerService, QStringLiteral("DeviceRemoved")}.follow(m_bus, this, SLOT(deviceRemoved(QDBusObjectPath)),
                                                                                                  "the power devices removed");
    for (const ProfilesName &name : profilesNames) {
        m_watcher->addWatchedService(name.service);
        DBusSignal{name.service, name.path, propertiesInterface, QStringLiteral("PropertiesChanged")}
            .follow(m_bus, this, SLOT(profilesChanged(QString, QVariantMap, QStringList)), "the power profile's changes");
    }
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this](const QString &service) {
        if (service == upowerService) {
            readDevice();
            readLinePowers();
        } else
            readProfiles(service);
    });
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &service) {
        if (service == upowerService) {
            m_device.clear();
            m_linePowers.clear();
            m_changes.notify();
        }
        // The mode stays as last known: the other name may still answer, and
        // a daemon that comes back reports it again.
    });
    readDevice();
    readLinePowers();
    for (const ProfilesName &name : profilesNames)
        readProfiles(name.service);
}

bool UPowerPowerSources::isOnACPower() const
{
    if (m_linePowers.isEmpty())
        return m_onACPower;
    return std::any_of(m_linePowers.cbegin(), m_linePowers.cend(), [](bool online) { return online; });
}

std::optional<PowerSources::InternalBattery> UPowerPowerSources::internalBattery() const
{
    // The display device stands for the internal batteries together; any
    // other type (or none) means the computer has none.
    if (m_device.value(QStringLiteral("Type")).toUInt() != batteryType || !m_device.value(QStringLiteral("IsPresent")).toBool())
        return std::nullopt;
    const QVariant percentage = m_device.value(QStringLiteral("Percentage"));
    InternalBattery battery;
    if (percentage.isValid())
        battery.currentCapacity = percentage.toDouble();
    battery.maxCapacity = 100.0;
    battery.isCharging = m_device.value(QStringLiteral("State")).toUInt() == charging;
    battery.isOnACPower = isOnACPower();
    return battery;
}

void UPowerPowerSources::readDevice()
{
    QDBusMessage call = QDBusMessage::createMethodCall(upowerService, displayDevicePath, propertiesInterface, QStringLiteral("GetAll"));
    call << deviceInterface;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
        watcher->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *watcher;
        if (reply.isError()) {
            qCWarning(lcPlatform, "Quib: could not read the battery from UPower: %s", qPrintable(reply.error().message()));
            return;
        }
        m_device.clear();
        applyDevice(reply.value());
    });
}

void UPowerPowerSources::readLinePowers()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(upowerService, upowerPath, upowerService, QStringLiteral("EnumerateDevices"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
        watcher->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>> reply = *watcher;
        if (reply.isError()) {
            qCWarning(lcPlatform, "Quib: could not list UPower's devices: %s", qPrintable(reply.error().message()));
            return;
        }
        for (const QDBusObjectPath &path : reply.value())
            readLinePower(path.path());
    });
}

void UPowerPowerSources::readLinePower(const QString &path)
{
    if (path == displayDevicePath)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(upowerService, path, propertiesInterface, QStringLiteral("GetAll"));
    call << deviceInterface;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher *watcher) {
        watcher->deleteLater();
        // A device that left meanwhile answers with an error: nothing to add.
        const QDBusPendingReply<QVariantMap> reply = *watcher;
        if (reply.isError() || reply.value().value(QStringLiteral("Type")).toUInt() != linePowerType)
            return;
        m_linePowers.insert(path, reply.value().value(QStringLiteral("Online")).toBool());
        m_changes.notify();
    });
}

void UPowerPowerSources::deviceAdded(const QDBusObjectPath &path)
{
    readLinePower(path.path());
}

void UPowerPowerSources::deviceRemoved(const QDBusObjectPath &path)
{
    if (m_linePowers.remove(path.path()) > 0)
        m_changes.notify();
}

void UPowerPowerSources::readProfiles(const QString &service)
{
    for (const ProfilesName &name : profilesNames) {
        if (name.service != service)
            continue;
        QDBusMessage call = QDBusMessage::createMethodCall(name.service, name.path, propertiesInterface, QStringLiteral("Get"));
        call << name.service << QStringLiteral("ActiveProfile");
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
            watcher->deleteLater();
            // Without a profiles daemon the mode is simply never on.
            const QDBusPendingReply<QVariant> reply = *watcher;
            if (!reply.isError())
                applyProfile({{QStringLiteral("ActiveProfile"), reply.value()}});
        });
    }
}

void UPowerPowerSources::deviceChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated, const QDBusMessage &message)
{
    if (interface != deviceInterface)
        return;
    if (message.path() == displayDevicePath) {
        for (const QString &name : invalidated)
            m_device.remove(name);
        applyDevice(changed);
        return;
    }
    const auto linePower = m_linePowers.find(message.path());
    const auto online = changed.constFind(QStringLiteral("Online"));
    if (linePower == m_linePowers.end() || online == changed.constEnd() || *linePower == online->toBool())
        return;
    *linePower = online->toBool();
    m_changes.notify();
}

void UPowerPowerSources::profilesChanged(const QString &, const QVariantMap &changed, const QStringList &)
{
    applyProfile(changed);
}

void UPowerPowerSources::applyDevice(const QVariantMap &changed)
{
    for (auto property = changed.begin(); property != changed.end(); ++property)
        m_device.insert(property.key(), property.value());
    switch (m_device.value(QStringLiteral("State")).toUInt()) {
    case charging:
    case fullyCharged:
    case pendingCharge:
        m_onACPower = true;
        break;
    case discharging:
    case empty:
    case pendingDischarge:
        m_onACPower = false;
        break;
    default:
        break;
    }
    m_changes.notify();
}

void UPowerPowerSources::applyProfile(const QVariantMap &changed)
{
    const auto profile = changed.constFind(QStringLiteral("ActiveProfile"));
    if (profile == changed.constEnd())
        return;
    const bool lowPower = profile->toString() == QLatin1String("power-saver");
    const bool known = m_lowPowerMode.has_value();
    // Both of the daemon's names report each switch: the second report
    // changes nothing.
    if (known && *m_lowPowerMode == lowPower)
        return;
    m_lowPowerMode = lowPower;
    if (known)
        m_lowPowerModeChanges.notify();
}
