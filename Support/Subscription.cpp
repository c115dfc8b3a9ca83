#include "Support/Subscription.h"

#include <utility>

Subscription::Subscription(std::function<void()> end)
    : m_end(std::move(end))
{
}

Subscription::~Subscription()
{
    end();
}

Subscription::Subscription(Subscription &&other) noexcept
    : m_end(std::exchange(other.m_end, nullptr))
{
}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        end();
        m_end = std::exchange(other.m_end, nullptr);
    }
    return *this;
}

void Subscription::end()
{
    // Cleared first: ending may destroy what leads back here.
    if (auto end = std::exchange(m_end, nullptr))
        end();
}
