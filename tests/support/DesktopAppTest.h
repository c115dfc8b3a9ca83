#pragma once

#include "NotchDesktop.h"
#include "PrivateBus.h"
#include "PrivateDisplay.h"
#include "QuibProcess.h"
#include "Wait.h"

#include <QDBusMessage>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>

// The real app on a private display and a private session bus, in front of
// the white desktop whose screenshots locate the notch. The display has no
// top panel, so the notch is the simulated one, 190 × 32.
class DesktopAppTest : public ::testing::Test {
protected:
    static inline const QSize desktop{1280, 800};

    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(display.isRunning());
        ASSERT_TRUE(desktopClient.isConnected());
        ASSERT_NO_FATAL_FAILURE(beforeLaunch());
        quib.environment().insert(QStringLiteral("DISPLAY"), display.name());
        quib.environment().insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app = std::make_unique<RunningQuib>(quib, appErrors);
        ASSERT_TRUE(app->waitUntilReady(observer));
    }

    // The app ends before the services that derived tests add; a failed
    // test shows what the app logged, when the test kept it.
    void TearDown() override
    {
        if (app && appErrors == RunningQuib::ErrorOutput::captured && HasFailure())
            std::cerr << "The app logged:\n" << app->errorOutput().toStdString();
        app.reset();
    }

    // What the desktop, the app's environment and its services hold before
    // the app starts.
    virtual void beforeLaunch() {}

    // Sends a word of the app's debug channel as a developer does (the app
    // hears it with its diagnostic hooks on).
    static void sendDebugCommand(const QString &word)
    {
        QProcess dbusSend;
        dbusSend.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--type=signal"), QStringLiteral("/com/brenvask/Quib"),
                                                     QStringLiteral("com.brenvask.Quib.debug"), QStringLiteral("string:") + word,
                                                     QStringLiteral("dict:string:string:")});
        ASSERT_TRUE(dbusSend.waitForFinished(10000));
        ASSERT_EQ(dbusSend.exitCode(), 0) << dbusSend.readAllStandardError().toStdString();
    }

    // The app's main thread answers a call within `milliseconds`.
    bool mainThreadAnswers(int milliseconds = 5000) const { return RunningQuib::mainThreadAnswers(observer, milliseconds); }

    // Waits (bounded) until `done`, the main thread answering a call within
    // a second all the while; false when it did not answer in time, or
    // `done` did not come (why() says which).
    bool answeringUntil(const std::function<bool()> &done)
    {
        answered = true;
        return waitUntil([&] {
            answered = mainThreadAnswers(1000);
            return !answered || done();
        }) && answered;
    }
    std::string why() const { return answered ? "it did not come" : "the main thread stopped answering"; }

    PrivateBus bus;
    QDBusConnection observer = bus.connect(QStringLiteral("observer"));
    PrivateDisplay display{desktop};
    NotchDesktop desktopClient{display.name(), desktop};
    QuibProcess quib;
    // Tests that wait for lines of the app's log keep its standard error.
    RunningQuib::ErrorOutput appErrors = RunningQuib::ErrorOutput::forwarded;
    std::unique_ptr<RunningQuib> app;
    // Whether the main thread answered in the last answeringUntil().
    bool answered = true;
};
