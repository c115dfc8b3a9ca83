#include "Shared/CopyConfirmation.h"

#include <algorithm>
#include <memory>

CopyConfirmation::CopyConfirmation(Scheduler &scheduler, std::function<void()> changed)
    : m_scheduler(scheduler)
    , m_changed(std::move(changed))
{
}

CopyConfirmation::~CopyConfirmation()
{
    for (const Scheduler::Token token : m_ends)
        m_scheduler.cancel(token);
}

void CopyConfirmation::confirm()
{
    setShown(true);
    // The token is known only once scheduled; the work removes its own.
    auto token = std::make_shared<Scheduler::Token>(0);
    *token = m_scheduler.scheduleAfter(duration, [this, token] {
        std::erase(m_ends, *token);
        setShown(false);
    });
    m_ends.push_back(*token);
}

void CopyConfirmation::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_changed();
}
