#include "PrivateHome.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// The main of every benchmark program that needs no set-up of its own: a Qt
// application object (offscreen unless the environment says otherwise) and
// a home folder of its own, so that the app it measures neither reads nor
// changes the user's.
int main(int argc, char **argv)
{
    const PrivateHome home;
    if (!home.isValid())
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
