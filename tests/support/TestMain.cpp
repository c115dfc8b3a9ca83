#include "PrivateHome.h"
#include "ToolkitWarnings.h"

#include "Support/Worker.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test process has a Qt application object (offscreen unless the
// environment says otherwise), so models, timers and widgets can be used,
// and a home folder of its own (PrivateHome). A warning of the toolkit fails
// the test it comes in (ToolkitWarnings.h).
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ToolkitWarnings::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const PrivateHome home;
    if (!home.isValid())
        return 1;
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
        // A worker's destruction waits for nothing: the threads that tests'
        // workers left end before the toolkit goes.
        Worker::waitForThreadsToEnd(10000);
    }
    return ToolkitWarnings::failedOutsideTests() ? 1 : result;
}
