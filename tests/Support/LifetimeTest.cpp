#include "Support/Lifetime.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

namespace {

// Queues `work` for the main thread, from any thread.
void onMainThread(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

} // namespace

TEST(Lifetime, GuardedWorkRunsWithItsArgumentsOnlyWhileTheOwnerLives)
{
    QStringList calls;
    std::function<void(int, const QString &)> guarded;
    {
        const Lifetime lifetime;
        guarded = lifetime.guard([&](int number, const QString &text) { calls.append(QStringLiteral("%1 %2").arg(number).arg(text)); });
        guarded(1, QStringLiteral("a"));
    }
    guarded(2, QStringLiteral("b"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("1 a")});
}

TEST(Lifetime, WorkCarriedThroughAnotherThreadComesBackOnTheMainThreadAndFindsNoOwnerOnceGone)
{
    // Work handed to another thread, whose result comes back to this one.
    const auto backgroundWork = [](const std::function<void(QThread *)> &deliver) {
        std::thread([deliver] { onMainThread([deliver] { deliver(QThread::currentThread()); }); }).join();
    };
    std::optional<QThread *> deliveredOn;
    int lateDeliveries = 0;
    {
        const Lifetime lifetime;
        backgroundWork(lifetime.guard([&](QThread *thread) { deliveredOn = thread; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return deliveredOn.has_value(); }, 5000));
        backgroundWork(lifetime.guard([&](QThread *) { ++lateDeliveries; }));
    }
    // The late result is queued behind this marker.
    bool marker = false;
    onMainThread([&] { marker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return marker; }, 5000));
    EXPECT_EQ(*deliveredOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(lateDeliveries, 0) << "the owner was gone when the result arrived";
}
