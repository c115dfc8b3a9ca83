// The real app under Xvfb with a sound server, flooded with alert requests
// from one connection, as a runaway script sends them: it stays responsive
// and ends promptly when asked to, however many arrive.

#include "DesktopAppTest.h"
#include "PulseServer.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QElapsedTimer>

#include <csignal>
#include <ostream>

namespace {

struct Flood {
    const char *name;
    int requests;
};

void PrintTo(const Flood &flood, std::ostream *out)
{
    *out << flood.requests << " requests";
}

// A burst a script's loop sends, and a flood far past what the main thread
// could read in the time it has to answer.
const Flood floods[] = {{"Burst", 2000}, {"Flood", 200000}};

class AlertBurstE2eTest : public DesktopAppTest, public ::testing::WithParamInterface<Flood> {
protected:
    void beforeLaunch() override
    {
        ASSERT_TRUE(sound.isReady()) << sound.log().constData();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        quib.environment().insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(qgetenv("PULSE_SERVER")));
    }

    // Posts `count` requests as `quib notify` posts them (the signal
    // com.brenvask.Quib.notify with its string dictionary), each with a
    // sound; a few titles come back, so some replace the banner shown and
    // some a waiting one. Returns once the bus has every one.
    void postBurst(int count)
    {
        for (int request = 0; request < count; ++request) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/brenvask/Quib"), QStringLiteral("com.brenvask.Quib"),
                                                             QStringLiteral("notify"));
            const QMap<QString, QString> userInfo{
                {QStringLiteral("title"), QStringLiteral("Build %1").arg(request % 40)},
                {QStringLiteral("body"), QStringLiteral("Passo %1 de %2").arg(request).arg(count)},
                {QStringLiteral("app"), QStringLiteral("org.gnome.Terminal")},
            };
            signal << QString() << QVariant::fromValue(userInfo);
            ASSERT_TRUE(sender.send(signal));
        }
        const QDBusMessage ping = sender.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                                            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
        ASSERT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
    }

    // The app's main thread answers a call to its object: the bus delivers
    // it after the requests sent before it on the same connection, and the
    // app runs its objects' calls in order with them on the main thread.
    QDBusMessage askMainThread(int timeoutMs)
    {
        return sender.call(QDBusMessage::createMethodCall(RunningQuib::busName, QStringLiteral("/com/brenvask/Quib"),
                                                          QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")),
                           QDBus::Block, timeoutMs);
    }

    PulseServer sound;
    QDBusConnection sender = bus.connect(QStringLiteral("sender"));
};

} // namespace

TEST_P(AlertBurstE2eTest, AfterABurstOfRequestsTheAppAnswersAtOnceAndEndsOnSigterm)
{
    const int burst = GetParam().requests;
    ASSERT_TRUE(sender.isConnected());
    ASSERT_TRUE(desktopClient.waitForNotch(QSize(190, 32)));
    ASSERT_EQ(askMainThread(10000).type(), QDBusMessage::ReplyMessage) << "the app answers before the burst";

    ASSERT_NO_FATAL_FAILURE(postBurst(burst));
    QElapsedTimer answered;
    answered.start();
    const QDBusMessage answer = askMainThread(1000);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << "no answer within a second of the burst (" << answered.elapsed()
                                                        << " ms): " << answer.errorMessage().toStdString();
    EXPECT_TRUE(desktopClient.waitForNotch(QSize(380, 104))) << "a banner of the burst shows; last seen " << desktopClient.last().width() << "x"
                                                             << desktopClient.last().height();

    ASSERT_NO_FATAL_FAILURE(postBurst(burst));
    QElapsedTimer ending;
    ending.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(app->processId()), SIGTERM), 0);
    EXPECT_EQ(app->waitForExit(3000), 0) << "still running " << ending.elapsed() << " ms after SIGTERM";
}

INSTANTIATE_TEST_SUITE_P(Requests, AlertBurstE2eTest, ::testing::ValuesIn(floods),
                         [](const ::testing::TestParamInfo<Flood> &info) { return std::string(info.param.name); });
