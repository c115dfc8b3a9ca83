#include "Platform/Linux/Notifications/NotificationInbox.h"

#include <QHash>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Notification = DistributedNotifications::Notification;

const QString notifyName = QStringLiteral("com.brenvask.Quib.notify");
const QString usageName = QStringLiteral("com.brenvask.Quib.usage");

Notification notification(const QString &name, int number)
{
    return Notification{name, QString::number(number), DistributedNotifications::UserInfo()};
}

QStringList objectsOf(const std::deque<Notification> &notifications, const QString &name)
{
    QStringList objects;
    for (const Notification &notification : notifications) {
        if (notification.name == name)
            objects.append(notification.object);
    }
    return objects;
}

} // namespace

TEST(NotificationInbox, WakesOnceForEachBatchTaken)
{
    int wakes = 0;
    NotificationInbox inbox([&] { ++wakes; });
    inbox.add(notification(notifyName, 1));
    inbox.add(notification(usageName, 2));
    inbox.add(notification(notifyName, 3));
    EXPECT_EQ(wakes, 1);
    const std::deque<Notification> batch = inbox.take();
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(batch.at(0).object, QStringLiteral("1"));
    EXPECT_EQ(batch.at(1).name, usageName);
    EXPECT_EQ(batch.at(2).object, QStringLiteral("3"));
    EXPECT_TRUE(inbox.take().empty());

    inbox.add(notification(notifyName, 4));
    EXPECT_EQ(wakes, 2) << "the next notification after a take wakes again";
}

// A sender floods one name: the newest of it wait, and what another name
// sent in between is kept.
TEST(NotificationInbox, AFloodKeepsTheNewestOfItsNameAndOtherNamesNotifications)
{
    NotificationInbox inbox([] {});
    for (int number = 0; number < 1000; ++number) {
        inbox.add(notification(notifyName, number));
        if (number == 10)
            inbox.add(notification(usageName, number));
    }
    const std::deque<Notification> batch = inbox.take();
    QStringList newest;
    for (int number = 1000 - NotificationInbox::maximumWaiting; number < 1000; ++number)
        newest.append(QString::number(number));
    EXPECT_EQ(objectsOf(batch, notifyName), newest);
    EXPECT_EQ(objectsOf(batch, usageName), QStringList{QStringLiteral("10")});
    EXPECT_EQ(batch.front().name, usageName) << "arrival order is kept";
}

// One thread adds while another takes, as the listening thread and the main
// thread do: each name's notifications come out in order and the last one
// is never lost, however the two interleave.
TEST(NotificationInbox, WhatAnotherThreadAddsComesOutInOrderWithTheNewestLast)
{
    constexpr int count = 20000;
    NotificationInbox inbox([] {});
    std::atomic<bool> added = false;
    std::thread adding([&] {
        for (int number = 0; number < count; ++number)
            inbox.add(notification(number % 2 ? usageName : notifyName, number));
        added = true;
    });
    QHash<QString, int> last{{notifyName, -1}, {usageName, -1}};
    bool ordered = true;
    const auto takeAll = [&] {
        for (const Notification &each : inbox.take()) {
            const int number = each.object.toInt();
            ordered = ordered && number > last.value(each.name);
            last[each.name] = number;
        }
    };
    while (!added) {
        takeAll();
        QThread::yieldCurrentThread();
    }
    adding.join();
    takeAll();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(last.value(notifyName), count - 2);
    EXPECT_EQ(last.value(usageName), count - 1);
}
