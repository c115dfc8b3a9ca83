// Keys through KDE's global shortcut service, on a private bus with the
// app's tests' python3-dbusmock stand-in for the service: a press counts only
// when the owner of the service's name sends it now, and each new owner gets
// the actions held then, once each.

#include "Platform/Fake/FakeKeyCapture.h"
#include "Platform/Linux/KGlobalAccelKeyCapture.h"

#include "DBusMockTemplate.h"
#include "PrivateBus.h"
#include "Wait.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

namespace {

const QString shortcutsPath = QStringLiteral("/kglobalaccel");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString componentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
const QString pressedSignal = QStringLiteral("globalShortcutPressed");
const KeyCombination microphoneKeys{Qt::Key_M, Qt::ControlModifier | Qt::AltModifier};
const KeyCombination markerKeys{Qt::Key_N, Qt::ControlModifier | Qt::AltModifier};

// A press of `combination`'s action of `component`, as the service reports
// it.
QVariantList pressOf(const KeyCombination &combination, const QString &component = KGlobalAccelKeyCapture::component)
{
    return {component, describe(combination), qlonglong(1)};
}

class KGlobalAccelKeyCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.isRunning()); }

    std::unique_ptr<KGlobalAccelKeyCapture> makeCapture()
    {
        return std::make_unique<KGlobalAccelKeyCapture>(bus.connect(QStringLiteral("capture")), std::make_unique<FakeKeyCapture>());
    }

    // The owner of the service's name reports a press.
    bool pressFromService(const QVariantList &press)
    {
        return shortcuts.call(shortcutsPath, mockInterface, QStringLiteral("EmitSignal"), {componentInterface, pressedSignal, QStringLiteral("ssx"), press});
    }

    // The action of each doRegister call the name's present owner had, in
    // order.
    QStringList registeredActions()
    {
        QStringList actions;
        for (const QVariantList &call : shortcuts.methodCalls(shortcutsPath, QStringLiteral("doRegister")))
            actions.append(call.value(0).toStringList().value(1));
        return actions;
    }

    PrivateBus bus;
    DBusMockTemplate shortcuts{bus.address(), QStringLiteral(QUIB_TEST_FIXTURES "/dbusmock/kglobalaccel.py"), KGlobalAccelKeyCapture::service};
};

} // namespace

TEST_F(KGlobalAccelKeyCaptureTest, APressCountsOnlyFromTheOwnerOfTheServicesNameNow)
{
    // The owner before the stand-in: a connection of this test, which keeps
    // running after it gives the name up.
    QDBusConnection formerOwner = bus.connect(QStringLiteral("former"));
    ASSERT_EQ(formerOwner.interface()->registerService(KGlobalAccelKeyCapture::service).value(), QDBusConnectionInterface::ServiceRegistered);
    const auto capture = makeCapture();
    int microphonePresses = 0;
    int markerPresses = 0;
    ASSERT_TRUE(capture->grab(microphoneKeys, [&] { ++microphonePresses; }));
    ASSERT_TRUE(capture->grab(markerKeys, [&] { ++markerPresses; }));
    ASSERT_TRUE(formerOwner.interface()->unregisterService(KGlobalAccelKeyCapture::service).value());
    ASSERT_TRUE(shortcuts.start()) << shortcuts.log().constData();
    ASSERT_TRUE(waitUntil([&] {
        const QStringList actions = registeredActions();
        return actions.contains(describe(microphoneKeys)) && actions.contains(describe(markerKeys));
    })) << registeredActions().join(u' ').toStdString();

    QDBusConnection otherProgram = bus.connect(QStringLiteral("other"));
    enum class Sender { formerOwner, otherProgram, service };
    const struct {
        const char *name;
        Sender sender;
        QVariantList press;
    } rows[] = {
        {"the owner before the service came back", Sender::formerOwner, pressOf(microphoneKeys)},
        {"a program that never owned the name", Sender::otherProgram, pressOf(microphoneKeys)},
        {"the owner, for another program's action", Sender::service, pressOf(microphoneKeys, QStringLiteral("org.kde.konsole"))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.sender == Sender::service) {
            ASSERT_TRUE(pressFromService(row.press)) << shortcuts.log().constData();
        } else {
            QDBusConnection &sender = row.sender == Sender::formerOwner ? formerOwner : otherProgram;
            QDBusMessage press = QDBusMessage::createSignal(QStringLiteral("/component/com_brenvask_Quib"), componentInterface, pressedSignal);
            press.setArguments(row.press);
            ASSERT_TRUE(sender.send(press));
            // Answered once the bus has passed the signal on, ahead of the
            // marker below, which the service sends later.
            ASSERT_TRUE(sender.interface()->serviceOwner(KGlobalAccelKeyCapture::service).isValid());
        }
        const int markersBefore = markerPresses;
        ASSERT_TRUE(pressFromService(pressOf(markerKeys))) << shortcuts.log().constData();
        ASSERT_TRUE(waitUntil([&] { return markerPresses == markersBefore + 1; }));
        EXPECT_EQ(microphonePresses, 0);
    }

    ASSERT_TRUE(pressFromService(pressOf(microphoneKeys))) << shortcuts.log().constData();
    EXPECT_TRUE(waitUntil([&] { return microphonePresses == 1; }));
}

TEST_F(KGlobalAccelKeyCaptureTest, EachNewOwnerGetsTheActionsHeldThenOnceEach)
{
    ASSERT_TRUE(shortcuts.start()) << shortcuts.log().constData();
    const auto capture = makeCapture();
    int presses = 0;
    ASSERT_TRUE(capture->grab(microphoneKeys, [&] { ++presses; }));
    ASSERT_TRUE(capture->grab(microphoneKeys, [&] { ++presses; }));
    const auto released = capture->grab(markerKeys, [] {});
    ASSERT_TRUE(released);
    capture->release(*released);
    // Calls on one connection arrive in order: once the release is there,
    // every call of the first registration is.
    ASSERT_TRUE(waitUntil([&] { return !shortcuts.methodCalls(shortcutsPath, QStringLiteral("setInactive")).empty(); }));

    ASSERT_TRUE(shortcuts.stop());
    ASSERT_TRUE(shortcuts.start()) << shortcuts.log().constData();
    ASSERT_TRUE(waitUntil([&] { return registeredActions().contains(describe(microphoneKeys)); })) << registeredActions().join(u' ').toStdString();
    // A grab after the registration again: its call comes after every call
    // of that registration.
    const KeyCombination laterKeys{Qt::Key_P, Qt::ControlModifier | Qt::AltModifier};
    ASSERT_TRUE(capture->grab(laterKeys, [] {}));
    ASSERT_TRUE(waitUntil([&] { return registeredActions().contains(describe(laterKeys)); })) << registeredActions().join(u' ').toStdString();
    EXPECT_EQ(registeredActions(), QStringList({describe(microphoneKeys), describe(laterKeys)}));

    ASSERT_TRUE(pressFromService(pressOf(microphoneKeys))) << shortcuts.log().constData();
    EXPECT_TRUE(waitUntil([&] { return presses == 2; })) << "both grabs of the combination hear its press";
}
