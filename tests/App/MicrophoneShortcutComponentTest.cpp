// The microphone's shortcut where the app cannot take Control+Alt+M from the
// X server (a Wayland window has the focus): the real app on a private bus
// and sound server registers the key with KDE's shortcut service (a
// python3-dbusmock stand-in owning org.kde.kglobalaccel) and toggles the
// microphone on its presses, also after the service is started again, and its
// bus method toggleMicrophone, which a desktop's own shortcut calls, does the
// same.

#include "DBusMockTemplate.h"
#include "PrivateBus.h"
#include "PulseServer.h"
#include "QuibProcess.h"
#include "Wait.h"

#include <QDBusArgument>
#include <QDBusMessage>

#include <gtest/gtest.h>

namespace {

const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString shortcutsPath = QStringLiteral("/kglobalaccel");
const QStringList actionId{QStringLiteral("com.brenvask.Quib"), QStringLiteral("Ctrl+Alt+M"), QStringLiteral("Quib"), QStringLiteral("Ctrl+Alt+M")};
// Control+Alt+M as the service takes keys: Qt's key code with its modifiers.
constexpr int controlAltM = 0x0C00004D;

// The keys of a setShortcut call.
QList<int> keysOf(const QVariantList &call)
{
    const QVariant keys = call.value(1);
    return keys.canConvert<QDBusArgument>() ? qdbus_cast<QList<int>>(keys.value<QDBusArgument>()) : keys.value<QList<int>>();
}

class MicrophoneShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(sound.isReady()) << sound.log().constData();
        quib.environment().insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(qgetenv("PULSE_SERVER")));
    }

    // The app's action, then its keys as its default and as its keys now, as
    // registered with the service's present owner, which took them.
    void expectRegistration(RunningQuib &app, qsizetype timesTaken)
    {
        ASSERT_TRUE(waitUntil([&] { return shortcuts.methodCalls(shortcutsPath, QStringLiteral("setShortcut")).size() >= 2; }))
            << app.errorOutput().toStdString();
        const auto registrations = shortcuts.methodCalls(shortcutsPath, QStringLiteral("doRegister"));
        ASSERT_EQ(registrations.size(), 1u);
        EXPECT_EQ(registrations[0].value(0).toStringList(), actionId);
        const auto settings = shortcuts.methodCalls(shortcutsPath, QStringLiteral("setShortcut"));
        ASSERT_EQ(settings.size(), 2u);
        for (const QVariantList &setting : settings) {
            EXPECT_EQ(setting.value(0).toStringList(), actionId);
            EXPECT_EQ(keysOf(setting), QList<int>{controlAltM});
        }
        EXPECT_EQ(settings[0].value(2).toUInt(), 8u) << "the default keys";
        EXPECT_EQ(settings[1].value(2).toUInt(), 2u) << "the keys now, loaded from the user's settings where changed there";
        ASSERT_TRUE(waitUntil([&] { return app.errorOutput().count(QStringLiteral("Quib: Ctrl+Alt+M taken through KDE's global shortcut service")) == timesTaken; }))
            << app.errorOutput().toStdString();
    }

    // The service reports a press of the action, as it does whichever window
    // has the focus. The service sends it from the component's object (named
    // after the component); the app hears it on any object of the service,
    // here the stand-in's one object.
    void pressShortcut(const QString &component = actionId[0])
    {
        ASSERT_TRUE(shortcuts.call(shortcutsPath, mockInterface, QStringLiteral("EmitSignal"),
                                   {QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("globalShortcutPressed"), QStringLiteral("ssx"),
                                    QVariantList{component, actionId[1], qlonglong(1)}}))
            << shortcuts.log().constData();
    }

    bool callToggle()
    {
        const QDBusMessage reply = observer.call(QDBusMessage::createMethodCall(RunningQuib::busName, QStringLiteral("/com/brenvask/Quib"),
                                                                                QStringLiteral("com.brenvask.Quib"), QStringLiteral("toggleMicrophone")),
                                                 QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    static QString micMute() { return PulseServer::pactl({"get-source-mute", "mic"}); }

    // The app knows the default microphone only once it has heard from the
    // sound server; a toggle before then finds no microphone. Its client on
    // the server comes first, and its questions follow at once.
    static bool hearsTheSoundServer(const RunningQuib &app)
    {
        return waitUntil([&] { return PulseServer::clientProcesses().values().contains(app.processId()); });
    }

    PrivateBus bus;
    QDBusConnection observer = bus.connect(QStringLiteral("observer"));
    PulseServer sound;
    DBusMockTemplate shortcuts{bus.address(), QStringLiteral(QUIB_TEST_FIXTURES "/dbusmock/kglobalaccel.py"), QStringLiteral("org.kde.kglobalaccel")};
    QuibProcess quib;
};

} // namespace

TEST_F(MicrophoneShortcutTest, WithKdesShortcutServiceTheKeyIsRegisteredThereAndItsPressesToggleTheMicrophone)
{
    ASSERT_TRUE(shortcuts.start()) << shortcuts.log().constData();
    RunningQuib app(quib, RunningQuib::ErrorOutput::captured);
    ASSERT_TRUE(app.waitUntilReady(observer));
    ASSERT_TRUE(hearsTheSoundServer(app));
    ASSERT_NO_FATAL_FAILURE(expectRegistration(app, 1));

    pressShortcut();
    EXPECT_TRUE(waitUntil([] { return micMute() == QStringLiteral("Mute: yes"); })) << micMute().toStdString() << "\n" << app.errorOutput().toStdString();
    // Another component's press is not ours; a marker press of ours after
    // it toggles back, so the other one did nothing.
    pressShortcut(QStringLiteral("org.kde.konsole"));
    pressShortcut();
    EXPECT_TRUE(waitUntil([] { return micMute() == QStringLiteral("Mute: no"); })) << micMute().toStdString() << "\n" << app.errorOutput().toStdString();
    EXPECT_TRUE(callToggle());
    EXPECT_TRUE(waitUntil([] { return micMute() == QStringLiteral("Mute: yes"); })) << micMute().toStdString();
}

// The service forgets its clients' actions when it stops (a crash of the
// desktop's shell ends it); each time it comes back, under a new owner of its
// name, the key is registered there again and that owner's presses toggle.
TEST_F(MicrophoneShortcutTest, EachTimeKdesShortcutServiceComesBackTheKeyIsRegisteredThereAgain)
{
    ASSERT_TRUE(shortcuts.start()) << shortcuts.log().constData();
    RunningQuib app(quib, RunningQuib::ErrorOutput::captured);
    ASSERT_TRUE(app.waitUntilReady(observer));
    ASSERT_TRUE(hearsTheSoundServer(app));
    ASSERT_NO_FATAL_FAILURE(expectRegistration(app, 1));

    const QString muteAfterPress[] = {QStringLiteral("Mute: yes"), QStringLiteral("Mute: no")};
    for (qsizetype comeback = 0; comeback < 2; ++comeback) {
        SCOPED_TRACE(comeback);
        ASSERT_TRUE(shortcuts.stop());
        // A new process: its record of calls holds only what the app sent it.
        ASSERT_TRUE(shortcuts.start()) << shortcuts.log().constData();
        ASSERT_NO_FATAL_FAILURE(expectRegistration(app, comeback + 2));
        pressShortcut();
        EXPECT_TRUE(waitUntil([&] { return micMute() == muteAfterPress[comeback]; })) << micMute().toStdString() << "\n" << app.errorOutput().toStdString();
    }
}

TEST_F(MicrophoneShortcutTest, TheBusMethodTogglesTheMicrophoneWhileTheShortcutIsOn)
{
    RunningQuib app(quib, RunningQuib::ErrorOutput::captured);
    ASSERT_TRUE(app.waitUntilReady(observer));
    ASSERT_TRUE(hearsTheSoundServer(app));
    ASSERT_EQ(micMute(), QStringLiteral("Mute: no"));

    ASSERT_TRUE(callToggle());
    EXPECT_TRUE(waitUntil([] { return micMute() == QStringLiteral("Mute: yes"); })) << micMute().toStdString() << "\n" << app.errorOutput().toStdString();
    ASSERT_TRUE(callToggle());
    EXPECT_TRUE(waitUntil([] { return micMute() == QStringLiteral("Mute: no"); })) << micMute().toStdString() << "\n" << app.errorOutput().toStdString();
}

TEST_F(MicrophoneShortcutTest, TheBusMethodDoesNothingWhileTheShortcutIsOff)
{
    quib.writeDefaults(QByteArray("{\"micShortcut\": false}"));
    RunningQuib app(quib, RunningQuib::ErrorOutput::captured);
    ASSERT_TRUE(app.waitUntilReady(observer));
    ASSERT_TRUE(hearsTheSoundServer(app));
    ASSERT_TRUE(callToggle());
    EXPECT_TRUE(waitUntil([&] { return app.errorOutput().contains(QStringLiteral("Quib: the microphone shortcut is off")); }))
        << app.errorOutput().toStdString();
    EXPECT_EQ(micMute(), QStringLiteral("Mute: no"));
}
