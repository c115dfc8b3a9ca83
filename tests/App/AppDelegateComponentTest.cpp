// The delegate with real parts: its quit with a real media bridge child
// (/usr/bin/perl running the scripted stand-in for the bridge,
// tests/fixtures/bridge), and its start over a real settings file.

#include "App/AppDelegate.h"
#include "Onboarding/OnboardingView.h"
#include "Platform/Fake/FakePlatform.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "QtPrinters.h"
#include "Wait.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList launches(const QString &control)
{
    QFile file(control + QStringLiteral(".launches"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AppDelegateBridgeTest, QuitEndsTheMediaBridgeForGood)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString control = folder.filePath(QStringLiteral("control"));
    {
        QFile file(control);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("interactive");
    }
    FakePlatform platform;
    AppDelegate delegate(platform.services(), MediaBridgeProcess::Files{QStringLiteral(QUIB_TEST_FIXTURES "/bridge/scripted-bridge.pl"), control});
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return launches(control).size() == 1; })) << "the launch started the bridge";
    const QString bridgeProcess = QStringLiteral("/proc/") + launches(control).first();
    ASSERT_TRUE(QFileInfo::exists(bridgeProcess));

    delegate.applicationWillTerminate();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(bridgeProcess); })) << "the bridge process ended";
    platform.scheduler.advance(MediaBridgeProcess::longestRestartDelay * 2);
    EXPECT_EQ(launches(control).size(), 1) << "and is not started again";
}

// The user's settings broken by a stray comma, then, after the welcome they
// bring back was passed, broken again: each start keeps the file as it was
// under a name of its own before anything replaces it, and the notch says
// that the settings could not be read and where the copy is.
TEST(AppDelegateSettingsTest, ASettingsFileBrokenTwiceKeepsBothCopiesAndTheNotchSaysWhereEach)
{
    FakePlatform platform;
    const QString path = JsonUserDefaults::pathIn(platform.folders.config());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray breaks[] = {"{\"onboardingDone\": true, \"openWidth\": 150, \"songPeek\": false,}",
                                 "{\"onboardingDone\": true, \"displayMode\": \"all\",, \"hoverDelay\": 0.5}"};
    const QString copies[] = {QStringLiteral("~/.config/quib/defaults.json.broken"), QStringLiteral("~/.config/quib/defaults.json.broken-2")};
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(breaks[start]), breaks[start].size());
        }
        JsonUserDefaults defaults(platform.scheduler, path);
        AppDelegate delegate(platform.servicesWith(defaults), MediaBridgeProcess::Files{});
        delegate.applicationDidFinishLaunching();

        ASSERT_TRUE(waitUntil([&] { return delegate.model().banners.current().has_value(); })) << "nothing on screen says so";
        const NotchBanner banner = *delegate.model().banners.current();
        EXPECT_EQ(banner.title, QStringLiteral("Não deu para ler os ajustes"));
        EXPECT_EQ(banner.body, QStringLiteral("O Quib voltou aos ajustes padrão. O arquivo antigo foi guardado em ") + copies[start]);
        EXPECT_EQ(contents(platform.folders.home() + copies[start].mid(1)), breaks[start])
            << "kept before anything was written";

        // The welcome, back with the defaults, is passed.
        ASSERT_NE(delegate.onboarding(), nullptr);
        delegate.onboarding()->finishButton()->click();
        defaults.synchronize();
        EXPECT_EQ(QJsonDocument::fromJson(contents(path)).object(), QJsonObject({{QStringLiteral("onboardingDone"), true}}));
    }
    EXPECT_EQ(contents(path + QStringLiteral(".broken")), breaks[0]);
    EXPECT_EQ(contents(path + QStringLiteral(".broken-2")), breaks[1]);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".broken-3")));
}
