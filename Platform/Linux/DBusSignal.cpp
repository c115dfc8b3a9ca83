#include "Platform/Linux/DBusSignal.h"

#include "Support/Log.h"

#include <QDBusConnection>
#include <QDBusError>

void DBusSignal::follow(QDBusConnection &bus, QObject *receiver, const char *slot, const char *purpose) const
{
    if (bus.connect(service, path, interface, name, receiver, slot))
        return;
    // SLOT() puts a code before the slot's signature.
    qCWarning(lcDBus, "Quib: cannot subscribe %s to %s.%s from %s on the bus; %s will not be followed", slot + 1, qPrintable(interface), qPrintable(name),
              service.isEmpty() ? "any sender" : qPrintable(service), purpose);
}
