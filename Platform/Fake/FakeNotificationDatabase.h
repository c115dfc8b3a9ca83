#pragma once

#include "Platform/NotificationDatabase.h"
#include "Support/Observers.h"

// A journal a test drives: recorded() reports a record to the observers at
// once, as the journal does after it wrote one. `observed` tells whether
// anyone listens.
class FakeNotificationDatabase final : public NotificationDatabase {
public:
    [[nodiscard]] Subscription observeRecords(std::function<void()> handler) override { return m_observers.add(std::move(handler)); }

    void recorded() { m_observers.notify(); }

private:
    Observers<> m_observers;
};
