#pragma once

#include "Platform/SessionLock.h"
#include "Support/Delay.h"

#include <QString>

class Scheduler;

// Keeps the display awake for a while after the session locks. Main thread
// only.
class LockKeepAwake {
public:
    // `reason`: what the request is called.
    LockKeepAwake(SessionLock &sessionLock, Scheduler &scheduler, QString reason);
    ~LockKeepAwake();
    LockKeepAwake(const LockKeepAwake &) = delete;
    LockKeepAwake &operator=(const LockKeepAwake &) = delete;

    // Keeps the display awake for `minutes` from now, however long the
    // answer takes; nothing for no minutes. Ends the request before.
    void start(double minutes);
    void stop();
    bool isKeepingAwake() const { return m_inhibition != 0; }

private:
    SessionLock &m_sessionLock;
    Scheduler &m_scheduler;
    const QString m_reason;
    SessionLock::Inhibition m_inhibition = 0;
    Delay m_release;
};
