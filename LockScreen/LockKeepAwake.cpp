#include "LockScreen/LockKeepAwake.h"

#include "Support/Scheduler.h"

LockKeepAwake::LockKeepAwake(SessionLock &sessionLock, Scheduler &scheduler, QString reason)
    : m_sessionLock(sessionLock)
    , m_scheduler(scheduler)
    , m_reason(std::move(reason))
    , m_release(scheduler)
{
}

LockKeepAwake::~LockKeepAwake()
{
    stop();
}

void LockKeepAwake::start(double minutes)
{
    stop();
    if (!(minutes > 0))
        return;
    const MonotonicTime release = m_scheduler.deadlineAfter(minutes * 60);
    m_inhibition = m_sessionLock.keepDisplayAwake(m_reason, [this, release](bool held) {
        if (!held) {
            m_inhibition = 0;
            return;
        }
        m_release.startAt(release, [this] { stop(); });
    });
}

void LockKeepAwake::stop()
{
    m_release.cancel();
    if (m_inhibition != 0) {
        m_sessionLock.release(m_inhibition);
        m_inhibition = 0;
    }
}
