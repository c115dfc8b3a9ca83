#pragma once

#include "Support/Scheduler.h"

#include <functional>
#include <vector>

// The check mark a copy button shows for a while after a copy. Each copy
// schedules its own end; an earlier one still pending is not cancelled, so
// the first copy's time ends the mark. Main thread only.
class CopyConfirmation {
public:
    static constexpr double duration = 1.2;

    // `changed` runs whenever the mark appears or goes.
    CopyConfirmation(Scheduler &scheduler, std::function<void()> changed);
    ~CopyConfirmation();
    CopyConfirmation(const CopyConfirmation &) = delete;
    CopyConfirmation &operator=(const CopyConfirmation &) = delete;

    bool isShown() const { return m_shown; }
    // Shows the mark, after a copy.
    void confirm();

private:
    void setShown(bool shown);

    Scheduler &m_scheduler;
    std::function<void()> m_changed;
    bool m_shown = false;
    std::vector<Scheduler::Token> m_ends;
};
