#pragma once

#include <QString>

class QDBusConnection;
class QObject;

// A signal on a bus, named as QDBusConnection::connect names it: an empty
// service or path matches every sender or object.
struct DBusSignal {
    QString service;
    QString path;
    QString interface;
    QString name;

    // Connects `receiver`'s `slot` (SLOT(...)) to the signal on `bus`. The
    // toolkit says nothing when that fails (no slot of that name, arguments
    // the bus cannot carry), so the signal would simply never come: a
    // failure is logged, with `purpose`, what the app follows through the
    // signal.
    void follow(QDBusConnection &bus, QObject *receiver, const char *slot, const char *purpose) const;
};
