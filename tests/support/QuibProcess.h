#pragma once

#include <QProcess>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QDBusConnection;

// The real `quib` executable of this build, run as a child process with an
// environment of its own: the current (private) session bus, an offscreen
// display, temporary configuration and runtime folders, and log lines that
// say their kind and category. Its settings say that the welcome window was
// finished, so it does not open over what a test looks at.
class QuibProcess {
public:
    struct Result {
        bool finished = false;
        int exitCode = -1;
        QString out;
        QString err;
    };

    QuibProcess();

    static QString executable();
    QProcessEnvironment &environment() { return m_environment; }
    // Writes the app's settings file with `values`, the welcome window
    // finished unless `values` says otherwise.
    void writeDefaults(QJsonObject values) const;
    // The same, from a JSON object's text.
    void writeDefaults(const QByteArray &json) const;

    // Runs a command with `input` on its standard input and waits (bounded)
    // for it to end. A warning of the toolkit's on its standard error fails
    // the test.
    Result run(const QStringList &arguments, int timeoutMs = 10000, const QByteArray &input = {}) const;

private:
    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
};

// The app started without a command word, running until destroyed. Its
// standard error is kept for errorOutput(); when the app has ended, a
// warning of the toolkit's there fails the test (ToolkitWarnings.h).
class RunningQuib {
public:
    static const QString busName;
    // The app's standard error also goes to the test's as it comes, or is
    // only kept.
    enum class ErrorOutput { forwarded, captured };

    explicit RunningQuib(QuibProcess &quib, ErrorOutput errors = ErrorOutput::forwarded);
    ~RunningQuib();
    RunningQuib(const RunningQuib &) = delete;
    RunningQuib &operator=(const RunningQuib &) = delete;

    // Waits (bounded) until the app holds its bus name on `bus`.
    bool waitUntilReady(const QDBusConnection &bus, int timeoutMs = 10000);
    // The app's main thread answers a call over `bus` within
    // `milliseconds`: the toolkit hands an introspection of the app's object
    // to the thread the object lives in, the main thread. (A Ping would not
    // do: the bus library answers it on the toolkit's bus thread.) A main
    // thread that waits on a FIFO never answers; a busy one answers far
    // within the 5 s allowed by default.
    static bool mainThreadAnswers(const QDBusConnection &bus, int milliseconds = 5000);
    qint64 processId() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // What the app has written to standard error so far.
    QString errorOutput();
    // Waits (bounded) until the app has logged a line containing `text`.
    bool waitForLog(const QString &text, int timeoutMs = 15000);
    // Waits (bounded) for the app to end by itself; its exit status, none
    // when it did not end, or ended through a signal, in time. The bound
    // leaves the sanitized app time for its leak check on a loaded machine.
    std::optional<int> waitForExit(int timeoutMs = 30000);
    // The bound of waitForExit() for an app asked to end while something it
    // runs off the main thread may still be busy (a decode, a read): that
    // holds nothing up, and the app, sanitized too, ends within 0.1 s. Room
    // for a loaded machine, and below the 4.7 s that a decode of a 30000 ×
    // 30000 cover used to hold the quit.
    static constexpr int promptEnd = 2000;

private:
    void collectErrorOutput();

    const ErrorOutput m_errors;
    QProcess m_process;
    QString m_errorOutput;
};
