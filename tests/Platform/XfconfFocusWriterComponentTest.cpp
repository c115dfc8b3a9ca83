#include "Monitors/FocusMonitor.h"
#include "Platform/FocusFiles.h"
#include "Platform/Linux/XfconfFocusWriter.h"
#include "LogCapture.h"
#include "PrivateBus.h"
#include "QtPrinters.h"
#include "Wait.h"
#include "XfceNotifications.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString doNotDisturb = QStringLiteral("/do-not-disturb");

// The real xfconf service on a private session bus, changed by
// `xfconf-query` (another process, as Xfce's notification settings are), and
// the writer following it.
class XfconfFocusWriterComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString missing = XfceNotifications::missingPackages(); !missing.isEmpty())
            GTEST_SKIP() << "Xfce's settings are not installed (Debian packages: " << missing.toStdString() << ")";
        ASSERT_TRUE(bus.isRunning());
    }

    std::optional<QString> activeMode() const { return FocusMonitor::activeModeIdentifier(folder()); }
    bool showsDoNotDisturb() const { return activeMode() == FocusFiles::doNotDisturbIdentifier(); }
    bool showsNoFocus() const { return QFileInfo::exists(folder() + QStringLiteral("/Assertions.json")) && !activeMode(); }
    QString folder() const { return data.path() + QStringLiteral("/focus"); }

    QTemporaryDir data;
    PrivateBus bus;
    QDBusConnection connection = bus.connect(QStringLiteral("writer"));
    XfceNotifications xfce{bus.connect(QStringLiteral("settings"))};
};

} // namespace

TEST_F(XfconfFocusWriterComponentTest, WritesXfcesSwitchAtOnceAndOnEachChange)
{
    ASSERT_TRUE(xfce.set(doNotDisturb, QStringLiteral("bool"), QStringLiteral("true")));
    XfconfFocusWriter writer(folder(), connection);
    ASSERT_TRUE(waitUntil([&] { return showsDoNotDisturb(); }));
    EXPECT_EQ(FocusMonitor::modeInfo(folder(), FocusFiles::doNotDisturbIdentifier()),
              (FocusMonitor::ModeInfo{QStringLiteral("Foco"), QStringLiteral("moon.fill")}));

    ASSERT_TRUE(xfce.set(doNotDisturb, QStringLiteral("bool"), QStringLiteral("false")));
    EXPECT_TRUE(waitUntil([&] { return showsNoFocus(); }));
    ASSERT_TRUE(xfce.set(doNotDisturb, QStringLiteral("bool"), QStringLiteral("true")));
    EXPECT_TRUE(waitUntil([&] { return showsDoNotDisturb(); }));
    // Reset in the settings: xfce4-notifyd's default, off.
    ASSERT_TRUE(xfce.reset(doNotDisturb));
    EXPECT_TRUE(waitUntil([&] { return showsNoFocus(); }));
}

// A fresh Xfce has no such property until the switch is first used: that is
// no Focus, and the folder is there for the monitor.
TEST_F(XfconfFocusWriterComponentTest, ASwitchNeverUsedIsOff)
{
    XfconfFocusWriter writer(folder(), connection);
    ASSERT_TRUE(waitUntil([&] { return showsNoFocus(); }));
    EXPECT_TRUE(QFileInfo(folder()).isDir());

    // Other properties of the channel change nothing.
    ASSERT_TRUE(xfce.set(QStringLiteral("/do-fadeout"), QStringLiteral("bool"), QStringLiteral("true")));
    ASSERT_TRUE(xfce.set(doNotDisturb, QStringLiteral("bool"), QStringLiteral("true")));
    EXPECT_TRUE(waitUntil([&] { return showsDoNotDisturb(); }));
}

// Without a bus to the settings service nothing tells the Focus state: one
// warning and no folder, so the Focus page says what Quib needs instead of
// reading an empty folder as "no Focus".
TEST_F(XfconfFocusWriterComponentTest, WithoutTheSettingsServiceNoFolderIsMade)
{
    QTemporaryDir elsewhere;
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=") + elsewhere.filePath(QStringLiteral("no-bus")),
                                                                  QStringLiteral("nowhere"));
    {
        const LogCapture log;
        XfconfFocusWriter writer(folder(), nowhere);
        EXPECT_EQ(log.messages(QStringLiteral("Quib: no session bus, so no Xfce settings service")).size(), 1);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
    EXPECT_FALSE(QFileInfo::exists(folder()));
}
