#include "BusyCores.h"

#include "Wait.h"

#include <QThread>

#include <algorithm>

BusyCores::BusyCores()
{
    for (int core = 0; core < QThread::idealThreadCount(); ++core) {
        auto shell = std::make_unique<QProcess>();
        shell->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        shell->waitForStarted();
        m_shells.push_back(std::move(shell));
    }
}

BusyCores::~BusyCores()
{
    // A loop that never ends by itself: killed, then reaped.
    for (const std::unique_ptr<QProcess> &shell : m_shells)
        shell->kill();
    for (const std::unique_ptr<QProcess> &shell : m_shells)
        waitForEnd(*shell, 5000);
}

int BusyCores::count() const
{
    return int(m_shells.size());
}

bool BusyCores::areSpinning() const
{
    return std::all_of(m_shells.begin(), m_shells.end(), [](const std::unique_ptr<QProcess> &shell) { return shell->state() == QProcess::Running; });
}
