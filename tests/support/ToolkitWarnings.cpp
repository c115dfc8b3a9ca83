#include "ToolkitWarnings.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>

namespace {

// Toolkit warnings that are no fault of the app's or of a test's, by their
// exact text, each with why it is harmless. A new entry needs the same: a
// warning whose cause can be fixed is fixed instead.
struct Allowed {
    const char *text;
    const char *why;
};
// The offscreen platform, on which the test processes draw and the app does
// where a test gives it no display, has no window system behind it: it warns
// of each window feature it lacks.
constexpr const char *offscreen = "the offscreen platform has no such window feature; the app asks for it as on X11 and Wayland";
const Allowed allowed[] = {
    {"This plugin does not support setting window opacity", offscreen},
    {"This plugin does not support setting window masks", offscreen},
    {"This plugin does not support propagateSizeHints()", offscreen},
    {"This plugin does not support raise()", offscreen},
    {"This plugin does not support grabbing the keyboard", offscreen},
    {"The cached device pixel ratio value was stale on window update.  Please file a QTBUG which explains how to reproduce.",
     "Qt 6.8's Wayland platform, told a shown window's new fractional scale, queues the ratio's change and asks for the window's update, "
     "which comes first; the toolkit then takes the new ratio itself, as the warning says, before the window is drawn"},
    {"The Wayland connection broke. Did the Wayland compositor die?",
     "the toolkit's word that its compositor ended, which the tests of KWin's restart and of the session's end make happen"},
    {"Attempting wayland reconnect", "the toolkit's word that it connects again after its compositor ended, as the tests of KWin's restart make it"},
    {"Failed to write to the pipe: Bad file descriptor.",
     "Qt 6.8 stops its Wayland reader thread, which ended with its failed connection and closed its pipe, once more as it connects again or "
     "quits"},
    {"QImageIOHandler: Rejecting image as it exceeds the current allocation limit of 64 megabytes",
     "the toolkit's word that it refused an outside image whose pixels need more than the allocation limit Quib sets for them "
     "(OutsideImage); the image then shows as none, as the tests of such images expect"},
    {"Mouse event \"MousePress\" not accepted by receiving widget",
     "the test library's note that nothing took a press: tests press where nothing may take it (a live stream's time bar, a notch that "
     "opens only on hover) and check that nothing happened"},
};

bool isAllowed(const QString &text)
{
    for (const Allowed &entry : allowed) {
        if (text == QLatin1String(entry.text))
            return true;
    }
    return false;
}

bool isToolkitWarning(QtMsgType type, const QString &category, const QString &text)
{
    const bool warns = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    return warns && !category.startsWith(QLatin1String("quib.")) && !isAllowed(text);
}

const char *kindOf(QtMsgType type)
{
    switch (type) {
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    default:
        return "message";
    }
}

QtMessageHandler printing = nullptr;
std::atomic_bool warnedOutsideTests{false};

// May run on any thread; a failure added while a test runs is that test's.
void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    printing(type, context, text);
    const QString category = QString::fromLatin1(context.category ? context.category : "default");
    if (!isToolkitWarning(type, category, text))
        return;
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << "the toolkit warned (" << kindOf(type) << ", " << category.toStdString() << "): " << text.toStdString();
        return;
    }
    warnedOutsideTests = true;
    std::cerr << "The toolkit warned outside any test (" << kindOf(type) << ", " << category.toStdString() << "): " << text.toStdString()
              << std::endl;
}

} // namespace

namespace ToolkitWarnings {

void install()
{
    printing = qInstallMessageHandler(handle);
}

bool failedOutsideTests()
{
    return warnedOutsideTests;
}

void tagMessages(QProcessEnvironment &environment)
{
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type} %{category}: %{message}"));
    // Not into the system journal, where Qt would send them from a process
    // without a terminal.
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
}

QStringList in(const QString &errorOutput)
{
    static const QRegularExpression message(QStringLiteral(R"(^(warning|critical|fatal) (\S+): (.*)$)"), QRegularExpression::MultilineOption);
    QStringList found;
    for (auto match = message.globalMatch(errorOutput); match.hasNext();) {
        const QRegularExpressionMatch line = match.next();
        const QtMsgType type = line.captured(1) == u"warning" ? QtWarningMsg : line.captured(1) == u"critical" ? QtCriticalMsg : QtFatalMsg;
        if (isToolkitWarning(type, line.captured(2), line.captured(3)))
            found.append(line.captured(0));
    }
    return found;
}

void check(const QString &errorOutput, const QString &program)
{
    for (const QString &line : in(errorOutput))
        ADD_FAILURE() << program.toStdString() << " got a warning from the toolkit: " << line.toStdString();
}

} // namespace ToolkitWarnings
