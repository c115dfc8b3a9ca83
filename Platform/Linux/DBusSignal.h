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

    // Connects `receiver`'s `slot` (SLOT(...)) to the signal on `bus`. When
    // that fails (no slot of that name, arguments the bus cannot carry) the
    // signal simply never comes, and Qt 6.4 says nothing (6.8 warns under
    // its own category, without what the signal was for): a failure is
    // logged, with `purpose`, what the app follows through the signal.
    void follow(QDBusConnection &bus, QObject *receiver, const char *slot, const char *purpose) const;
};
