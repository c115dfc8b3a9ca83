#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>

#include <optional>

// The environment of the programs the app starts: the one the user started
// the app with. At start the app sets a few variables for its own toolkit
// (which platform Qt runs, how Qt gives the panels their surfaces); Qt reads
// some of them again for every window it shows, so they stay in the app's
// own environment, and whatever starts a program takes its environment from
// here instead.
class ChildEnvironment {
public:
    // A variable the app set for itself, and the user's value of it (none:
    // the user had not set it).
    struct Override {
        QByteArray name;
        std::optional<QByteArray> userValue;
    };

    // Sets `name` to `value` in the app's environment, for the app alone.
    // At start only, before any other thread runs: the environment is the
    // process's.
    static void setForAppOnly(const char *name, const QByteArray &value);

    // The app's environment with every variable set for the app alone back
    // at the user's value, or unset.
    static QProcessEnvironment forPrograms();
    // The variables set for the app alone, for launchers that take the
    // changes one by one.
    static QList<Override> overrides();
};
