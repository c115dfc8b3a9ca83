// The microphone's shortcut where the app cannot take Control+Alt+M from the
// X server (a Wayland window has the focus): the real app on a private bus
// and sound server toggles the microphone through its bus method
// toggleMicrophone, which a desktop's own shortcut calls.

#include "PrivateBus.h"
#include "PulseServer.h"
#include "QuibProcess.h"
#include "Wait.h"

#include <QDBusMessage>

#include <gtest/gtest.h>

namespace {

class MicrophoneShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(sound.isReady()) << sound.log().constData();
        quib.environment().insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(qgetenv("PULSE_SERVER")));
        // Log lines go to standard error even where Qt would send them to
        // the system journal.
        quib.environment().insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    }

    bool callToggle()
    {
        const QDBusMessage reply = observer.call(QDBusMessage::createMethodCall(RunningQuib::busName, QStringLiteral("/com/brenvask/Quib"),
                                                                                QStringLiteral("com.brenvask.Quib"), QStringLiteral("toggleMicrophone")),
                                                 QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    static QString micMute() { return PulseServer::pactl({"get-source-mute", "mic"}); }

    PrivateBus bus;
    QDBusConnection observer = bus.connect(QStringLiteral("observer"));
    PulseServer sound;
    QuibProcess quib;
};

} // namespace

TEST_F(MicrophoneShortcutTest, TheBusMethodTogglesTheMicrophoneWhileTheShortcutIsOn)
{
    RunningQuib app(quib, RunningQuib::ErrorOutput::captured);
    ASSERT_TRUE(app.waitUntilReady(observer));
    ASSERT_EQ(micMute(), QStringLiteral("Mute: no"));

    ASSERT_TRUE(callToggle());
    EXPECT_TRUE(waitUntil([] { return micMute() == QStringLiteral("Mute: yes"); })) << app.errorOutput().toStdString();
    ASSERT_TRUE(callToggle());
    EXPECT_TRUE(waitUntil([] { return micMute() == QStringLiteral("Mute: no"); })) << app.errorOutput().toStdString();
}

TEST_F(MicrophoneShortcutTest, TheBusMethodDoesNothingWhileTheShortcutIsOff)
{
    quib.writeDefaults(QByteArray("{\"micShortcut\": false}"));
    RunningQuib app(quib, RunningQuib::ErrorOutput::captured);
    ASSERT_TRUE(app.waitUntilReady(observer));
    ASSERT_TRUE(callToggle());
    EXPECT_TRUE(waitUntil([&] { return app.errorOutput().contains(QStringLiteral("Quib: the microphone shortcut is off")); }))
        << app.errorOutput().toStdString();
    EXPECT_EQ(micMute(), QStringLiteral("Mute: no"));
}
