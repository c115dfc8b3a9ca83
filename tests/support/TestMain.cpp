#include "ToolkitWarnings.h"

#include "Support/Worker.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// Every test process has a Qt application object (offscreen unless the
// environment says otherwise), so models, timers and widgets can be used.
// Its home folder, inherited by the programs it starts, is an empty one of
// its own: the app model looks at the command link in the home folder and
// may re-point it, which must never happen to the user running the tests.
// A warning of the toolkit fails the test it comes in (ToolkitWarnings.h).
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ToolkitWarnings::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toUtf8());
    // Outside a login session (as root, in CI) there is no runtime folder,
    // and the toolkit warns that it makes one in /tmp.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        if (!runtime->isValid())
            return 1;
        qputenv("XDG_RUNTIME_DIR", runtime->path().toUtf8());
    }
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
