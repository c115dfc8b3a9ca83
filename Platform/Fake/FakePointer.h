#pragma once

#include "Platform/Pointer.h"
#include "Support/Observers.h"

// A pointer a test moves by setting `at` (and, when it reports motion, by
// move()); counts how often it was read.
class FakePointer final : public Pointer {
public:
    Reach reach() const override { return seenIn; }
    std::optional<QPoint> position() const override
    {
        ++reads;
        return at;
    }
    [[nodiscard]] std::optional<Subscription> observeMotion(std::function<void()> handler) override
    {
        if (!reportsMotion)
            return std::nullopt;
        return m_motion.add(std::move(handler));
    }

    // None: the pointer went out of the app's sight.
    void move(const std::optional<QPoint> &to)
    {
        at = to;
        m_motion.notify();
    }

    std::optional<QPoint> at;
    Reach seenIn = Reach::desktop;
    mutable int reads = 0;
    // Whether observeMotion takes a handler; a polled pointer otherwise.
    bool reportsMotion = false;

private:
    Observers<> m_motion;
};
