#pragma once

#include <functional>

// An owner's hold on an observation, as every `observe*` of a platform
// service returns it. Destroying it ends the observation: from then on the
// handler is never called, not even later in a notification already under
// way. The owner holds it as a member declared last, so the observation ends
// before anything its handler touches goes. It may outlive the service that
// issued it; ending it then does nothing. Main thread only.
class Subscription {
public:
    // Observes nothing.
    Subscription() = default;
    // `end` runs once, when the subscription ends.
    explicit Subscription(std::function<void()> end);
    ~Subscription();
    Subscription(Subscription &&other) noexcept;
    // Ends the observation held so far and takes over `other`'s.
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;

private:
    void end();

    std::function<void()> m_end;
};
