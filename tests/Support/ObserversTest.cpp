#include "Support/Observers.h"
#include "Support/Subscription.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

TEST(Observers, CallsEveryHandlerInTheOrderAddedWithTheArguments)
{
    Observers<int, const QString &> observers;
    QStringList calls;
    const Subscription first = observers.add([&](int number, const QString &text) { calls.append(QStringLiteral("first %1 %2").arg(number).arg(text)); });
    const Subscription second = observers.add([&](int number, const QString &text) { calls.append(QStringLiteral("second %1 %2").arg(number).arg(text)); });

    observers.notify(7, QStringLiteral("x"));

    EXPECT_EQ(calls, (QStringList{QStringLiteral("first 7 x"), QStringLiteral("second 7 x")}));
}

TEST(Observers, AnEndedSubscriptionIsNeverCalledAgain)
{
    Observers<> observers;
    int ended = 0;
    int kept = 0;
    std::optional<Subscription> ending = observers.add([&] { ++ended; });
    const Subscription keeping = observers.add([&] { ++kept; });
    observers.notify();

    ending.reset();
    observers.notify();

    EXPECT_EQ(ended, 1);
    EXPECT_EQ(kept, 2);
    EXPECT_FALSE(observers.isEmpty());
}

TEST(Observers, AHandlerThatEndsALaterSubscriptionKeepsItFromBeingCalledInTheSameNotification)
{
    // As when a handler destroys the owner of another observation.
    Observers<> observers;
    std::optional<Subscription> later;
    int laterCalls = 0;
    const Subscription first = observers.add([&] { later.reset(); });
    later = observers.add([&] { ++laterCalls; });

    observers.notify();

    EXPECT_EQ(laterCalls, 0);
}

TEST(Observers, AHandlerMayEndItsOwnSubscription)
{
    // The handler's captures must stay valid through its own call: the
    // sanitized build catches a use after free here.
    Observers<> observers;
    std::optional<Subscription> own;
    auto text = std::make_shared<QString>(QStringLiteral("still here"));
    QString seen;
    own = observers.add([&, text] {
        own.reset();
        seen = *text;
    });

    observers.notify();
    observers.notify();

    EXPECT_EQ(seen, QStringLiteral("still here"));
    EXPECT_TRUE(observers.isEmpty());
    EXPECT_EQ(text.use_count(), 1);
}

TEST(Observers, AHandlerAddedDuringANotificationHearsFromTheNextOne)
{
    Observers<> observers;
    std::vector<Subscription> added;
    int addedCalls = 0;
    const Subscription adding = observers.add([&] {
        if (added.empty())
            added.push_back(observers.add([&] { ++addedCalls; }));
    });

    observers.notify();
    EXPECT_EQ(addedCalls, 0);
    observers.notify();
    EXPECT_EQ(addedCalls, 1);
}

TEST(Observers, AHandlerMayDestroyTheService)
{
    auto observers = std::make_unique<Observers<>>();
    int secondCalls = 0;
    const Subscription first = observers->add([&] { observers.reset(); });
    const Subscription second = observers->add([&] { ++secondCalls; });

    observers->notify();

    EXPECT_EQ(observers, nullptr);
    // The notification under way still reaches the handlers it started with.
    EXPECT_EQ(secondCalls, 1);
}

TEST(Subscription, OutlivesTheObserversThatIssuedIt)
{
    auto observers = std::make_unique<Observers<>>();
    const auto captured = std::make_shared<int>();
    std::optional<Subscription> subscription = observers->add([captured] {});
    EXPECT_EQ(captured.use_count(), 2);

    // The handler goes with the service; ending the subscription afterwards
    // finds nothing to end (the sanitized build checks the memory).
    observers.reset();
    EXPECT_EQ(captured.use_count(), 1);
    subscription.reset();
}

TEST(Subscription, MovingHandsTheObservationOverAndAssigningEndsTheOneHeld)
{
    Observers<> observers;
    int firstCalls = 0;
    int secondCalls = 0;
    Subscription held = observers.add([&] { ++firstCalls; });

    Subscription moved = std::move(held);
    { const Subscription movedFrom = std::move(held); }
    observers.notify();
    EXPECT_EQ(firstCalls, 1);

    moved = observers.add([&] { ++secondCalls; });
    observers.notify();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);

    moved = Subscription();
    observers.notify();
    EXPECT_EQ(secondCalls, 1);
    EXPECT_TRUE(observers.isEmpty());
}
