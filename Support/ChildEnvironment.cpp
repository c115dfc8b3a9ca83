#include "Support/ChildEnvironment.h"

#include <algorithm>

namespace {

// Written at start only, before other threads, and read-only after.
QList<ChildEnvironment::Override> &recorded()
{
    static QList<ChildEnvironment::Override> overrides;
    return overrides;
}

} // namespace

void ChildEnvironment::setForAppOnly(const char *name, const QByteArray &value)
{
    QList<Override> &overrides = recorded();
    // A second setting keeps the user's value from before the first.
    const bool known = std::any_of(overrides.cbegin(), overrides.cend(), [name](const Override &override) { return override.name == name; });
    if (!known)
        overrides.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    qputenv(name, value);
}

QProcessEnvironment ChildEnvironment::forPrograms()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const Override &override : recorded()) {
        const QString name = QString::fromLocal8Bit(override.name);
        if (override.userValue)
            environment.insert(name, QString::fromLocal8Bit(*override.userValue));
        else
            environment.remove(name);
    }
    return environment;
}

QList<ChildEnvironment::Override> ChildEnvironment::overrides()
{
    return recorded();
}
