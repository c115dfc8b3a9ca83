#include "Platform/Linux/DBusSignal.h"

#include "LogCapture.h"
#include "PrivateBus.h"
#include "Wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString path = QStringLiteral("/org/example/Sender");
const QString interface = QStringLiteral("org.example.Sender");

class Receiver final : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void heard(const QString &text) { texts.append(text); }
    // A pointer is nothing the bus can carry.
    void unfit(QObject *) {}

public:
    QStringList texts;
};

// A subscriber and a sender on a private session bus.
class DBusSignalComponentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }

    void send(const QString &name, const QString &text)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal << text;
        ASSERT_TRUE(sender.send(signal));
    }

    PrivateBus bus;
    QDBusConnection subscriber = bus.connect(QStringLiteral("subscriber"));
    QDBusConnection sender = bus.connect(QStringLiteral("sender"));
    Receiver receiver;
};

TEST_F(DBusSignalComponentTest, AFailedSubscriptionIsLoggedWithWhatItWasFor)
{
    // Qt 6.8 warns as it refuses a subscription (6.4 says nothing); here the
    // refusal is the point, so that warning is off while the cases run.
    struct QuietRefusals {
        QuietRefusals() { QLoggingCategory::setFilterRules(QStringLiteral("qt.dbus.integration.warning=false")); }
        ~QuietRefusals() { QLoggingCategory::setFilterRules(QString()); }
    } quiet;
    struct Case {
        const char *name;
        const char *slot;
    };
    const Case cases[] = {
        {"no slot of that name", SLOT(misnamed(QString))},
        {"a slot whose argument the bus cannot carry", SLOT(unfit(QObject *))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LogCapture log;
        DBusSignal{QString(), path, interface, QStringLiteral("Said")}.follow(subscriber, &receiver, c.slot, "the test's sayings");
        const QStringList logged = log.messages(QStringLiteral("Quib: cannot subscribe"));
        ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
        EXPECT_TRUE(logged.first().contains(QLatin1String("org.example.Sender.Said"))) << logged.first().toStdString();
        EXPECT_TRUE(logged.first().contains(QLatin1String("the test's sayings"))) << logged.first().toStdString();
    }
}

// The subscription that holds says nothing and hears the signal, and only
// the signal it names.
TEST_F(DBusSignalComponentTest, ASubscriptionThatHoldsIsSilentAndHearsItsSignal)
{
    const LogCapture log;
    DBusSignal{QString(), path, interface, QStringLiteral("Said")}.follow(subscriber, &receiver, SLOT(heard(QString)), "the test's sayings");
    EXPECT_TRUE(log.messages(QStringLiteral("Quib: cannot subscribe")).isEmpty());

    send(QStringLiteral("Whispered"), QStringLiteral("not followed"));
    send(QStringLiteral("Said"), QStringLiteral("followed"));
    ASSERT_TRUE(waitUntil([&] { return !receiver.texts.isEmpty(); }));
    EXPECT_EQ(receiver.texts, QStringList{QStringLiteral("followed")});
}

} // namespace

#include "DBusSignalComponentTest.moc"
