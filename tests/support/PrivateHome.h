#pragma once

#include <QTemporaryDir>

#include <optional>

// An empty home folder of the process's own, inherited by the programs it
// starts, for as long as it lives: the app keeps its data, its notification
// database and the command link under the home folder, which must never be
// the user's when tests or benchmarks run. Outside a login session (as root,
// in CI) there is no runtime folder either, and the toolkit warns that it
// makes one in /tmp: one of the process's own then.
class PrivateHome {
public:
    PrivateHome();
    bool isValid() const { return m_home.isValid() && (!m_runtime || m_runtime->isValid()); }

private:
    QTemporaryDir m_home;
    std::optional<QTemporaryDir> m_runtime;
};
