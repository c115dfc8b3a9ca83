// A panel of the app's in a Wayland session whose compositor offers the
// layer shell (a headless sway, its output white under a foot terminal),
// shown, hidden and shown again by a program of its own (quib-panel-probe):
// the toolkit makes the panel's window a new surface each time it shows,
// and each one must become the compositor's layer surface again.

#include "LineProcess.h"
#include "SwayDesktopTest.h"

#include <gtest/gtest.h>

namespace {

class LayerShellPanelE2eTest : public SwayDesktopTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SwayDesktopTest::SetUp());
        if (IsSkipped())
            return;
        ASSERT_TRUE(startProbe(probe, QStringLiteral("quib-panel-probe"))) << errors();
    }

    std::string errors() { return probe.process().readAllStandardError().toStdString(); }

    LineProcess probe;
};

} // namespace

TEST_F(LayerShellPanelE2eTest, APanelShowsAgainEachTimeItIsShownAfterHiding)
{
    for (const char *round : {"first show", "second show", "third show"}) {
        SCOPED_TRACE(round);
        probe.writeLine("show");
        ASSERT_TRUE(waitForNotch([&](const QRect &bounds) { return isClosed(bounds); })) << "shown: " << lastSeen() << errors();
        probe.writeLine("hide");
        ASSERT_TRUE(waitForNotch([](const QRect &bounds) { return bounds.isEmpty(); })) << "hidden: " << lastSeen() << errors();
    }
    // Without a protocol error, which ends the program at once.
    probe.closeInput();
    EXPECT_EQ(probe.waitForExit(), std::optional<int>(0)) << errors();
}
