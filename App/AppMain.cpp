#include "App/AppMain.h"

#include "App/AppDelegate.h"
#include "App/CommandLineTool.h"
#include "Platform/DistributedNotifications.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/Linux/Wayland/QtPlatformChoice.h"
#include "Platform/Linux/TerminationSignals.h"
#include "Platform/Linux/Wayland/WaylandWindowServer.h"
#include "Shared/ApplicationIcon.h"
#include "Support/ChildEnvironment.h"
#include "Support/Log.h"
#include "Support/Worker.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QVersionNumber>

#include <csignal>
#include <cstdlib>

namespace {

// Runs the app until it is asked to quit; its exit status.
int run(QApplication &application)
{
    LinuxPlatform platform;
    const Services services = platform.services();
    // Launching the app again while it runs is how a user reopens it.
    if (!services.notifications.claimApplication(CommandLineTool::appIdentifier)) {
        if (!services.notifications.reopenApplication(CommandLineTool::appIdentifier)) {
            qCWarning(lcApp, "Quib: another Quib holds the app's name but did not answer; this one ends");
            return 1;
        }
        qCInfo(lcApp, "Quib: Quib is already running; asked it to reopen");
        return 0;
    }

    AppDelegate delegate(services);
    QTimer::singleShot(0, &application, [&delegate] { delegate.applicationDidFinishLaunching(AppDelegate::Launch::afterFirstFrame); });
    const int status = application.exec();
    delegate.applicationWillTerminate();
    return status;
}

} // namespace

int quibRunApp(int argc, char **argv)
{
    // A write to a child process that has ended must not kill the app.
    std::signal(SIGPIPE, SIG_IGN);
    // The programs the app starts get the user's environment, without the
    // choices made here.
    const QtPlatformChoice choice = QtPlatformChoice::choose(
        {qgetenv("QT_QPA_PLATFORM"), !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), !qEnvironmentVariableIsEmpty("DISPLAY")},
        &WaylandWindowServer::findCompositor);
    switch (choice.platform()) {
    case QtPlatformChoice::Platform::none:
        qCCritical(lcApp, "Quib: %s", qPrintable(choice.reason()));
        return 1;
    case QtPlatformChoice::Platform::wayland:
        ChildEnvironment::setForAppOnly("QT_QPA_PLATFORM", "wayland");
        // Qt gives a window that bypasses the window manager (the panels) a
        // surface without a role, for the layer shell to give it one; it
        // reads this each time it shows such a window.
        ChildEnvironment::setForAppOnly("QT_WAYLAND_USE_BYPASSWINDOWMANAGERHINT", "1");
        // Where its compositor ends and another takes its socket (KWin's
        // wrapper starts KWin again), Qt connects again, from 6.6 on, instead
        // of ending the process; the window server follows it.
        ChildEnvironment::setForAppOnly("QT_WAYLAND_RECONNECT", "1");
        // Quib draws no OpenGL, yet Qt 6.4's Wayland platform loads its EGL
        // client-buffer integration (Mesa's driver, and LLVM for software
        // rendering: some 50 MB) the first time a window asks whether it may
        // draw decorations of its own. No decorations of the toolkit's
        // answers that without loading it: the panels have none, and the
        // compositors with the layer shell frame the settings window
        // themselves (xdg-decoration). Naming no integration instead
        // (QT_WAYLAND_CLIENT_BUFFER_INTEGRATION) does the same with two
        // warnings, as the toolkit finds no plug-in of that name. From 6.8
        // on the question loads nothing, and the toolkit keeps its
        // decorations for compositors that draw none.
        if (QLibraryInfo::version() < QVersionNumber(6, 8) && !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
            ChildEnvironment::setForAppOnly("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
        break;
    case QtPlatformChoice::Platform::xcb:
        ChildEnvironment::setForAppOnly("QT_QPA_PLATFORM", "xcb");
        break;
    case QtPlatformChoice::Platform::preset:
        break;
    }
    if (!choice.reason().isEmpty())
        qCInfo(lcApp, "Quib: %s", qPrintable(choice.reason()));
    // With shared memory the toolkit waits for the X server before every
    // paint, and wakes its event thread for it; the panels' frames change a
    // few hundred pixels, cheaper to send over the socket. Read once, as the
    // display is opened; the programs the app starts keep the default.
    const bool choosesSocket = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (choosesSocket)
        qputenv("QT_XCB_NO_MITSHM", "1");

    QApplication application(argc, argv);
    if (choosesSocket)
        qunsetenv("QT_XCB_NO_MITSHM");
    QApplication::setApplicationName(QStringLiteral("Quib"));
    QApplication::setDesktopFileName(CommandLineTool::appIdentifier);
    QApplication::setWindowIcon(ApplicationIcon::icon());
    // An accessory app: it keeps running with no window open.
    QApplication::setQuitOnLastWindowClosed(false);

    // Installed before the app's name is claimed: whoever sees the app
    // running may already ask it to end. The request waits in the event loop.
    const TerminationSignals termination([](int) { QCoreApplication::exit(0); });

    const int status = run(application);
    // The app's workers are gone with it, their destruction waiting for
    // nothing; a work one left running (a decode) gets a moment to end
    // before the toolkit it may use goes. One that runs on is not waited
    // for: everything of the app's own has ended and written what it had
    // to, and the process ends here without taking the toolkit down under
    // that work.
    if (!Worker::waitForThreadsToEnd(1000)) {
        qCWarning(lcApp, "Quib: work off the main thread still runs as the app ends; the process ends without waiting for it");
        std::quick_exit(status);
    }
    return status;
}
