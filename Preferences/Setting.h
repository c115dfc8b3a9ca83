#pragma once

#include "Platform/UserDefaults.h"
#include "Support/RawEnum.h"

#include <QBindable>
#include <QProperty>
#include <QSet>
#include <QString>
#include <QVariant>

#include <type_traits>

using StringSet = QSet<QString>;

// One persisted setting: an observable value kept in the user defaults under
// its key. Reading value() inside a binding or an ObservationLoop tracks it.
// setValue() always writes the user defaults; observers hear only of a real
// change.
template <typename T>
class Setting {
public:
    Setting(UserDefaults &defaults, QString key, T loaded)
        : m_defaults(defaults)
        , m_key(std::move(key))
        , m_property(std::move(loaded))
    {
    }
    Setting(const Setting &) = delete;
    Setting &operator=(const Setting &) = delete;

    T value() const { return m_property.value(); }
    void setValue(const T &value)
    {
        m_property.setValue(value);
        m_defaults.setObject(m_key, persisted(value));
    }
    QBindable<T> bindable() { return QBindable<T>(&m_property); }
    const QString &key() const { return m_key; }

    static QVariant persisted(const T &value);

private:
    friend class Preferences;
    // Construction only: sets the loaded value without writing it back.
    void restore(const T &value) { m_property.setValue(value); }

    UserDefaults &m_defaults;
    QString m_key;
    QProperty<T> m_property;
};

template <typename T>
QVariant Setting<T>::persisted(const T &value)
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double>) {
        return value;
    } else if constexpr (std::is_same_v<T, StringSet>) {
        QVariantList members;
        for (const QString &member : value)
            members.append(member);
        return members;
    } else {
        return rawValue(value);
    }
}
