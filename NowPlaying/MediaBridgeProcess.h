#pragma once

#include "Support/Delay.h"
#include "Support/Scheduler.h"
#include "Support/Worker.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

// Runs the media bridge as a child process (/usr/bin/perl bridge.pl
// libQuibMediaBridge.so), hands each JSON object it writes to the main
// thread, writes command lines to it, copies its standard error to the log
// and starts it again whenever it ends: after 1 s, then 2, 4, 8, 16 and 30 s
// while no line parses; every parsed object brings the wait back to 1 s.
//
// Lines are cut and parsed on a serial worker, never on the main thread. Each
// child has its own line buffer: a partial line left by a child that ended is
// dropped, so it cannot swallow the first line of the next one. A line longer
// than the limit (32 MiB unless given) is dropped as it streams, so the buffer
// stays bounded.
class MediaBridgeProcess {
public:
    using MessageHandler = std::function<void(const QJsonObject &)>;

    // The files the child is started with.
    struct Files {
        QString script;
        QString library;

        // bridge.pl and libQuibMediaBridge.so as installed beside the app.
        static Files bundled();
    };

    static constexpr qsizetype defaultMaximumLineLength = 32 * 1024 * 1024;
    // A message's title, artist and album reach `onMessage` cut to this many
    // user-perceived characters.
    static constexpr int songTextLength = 256;
    static constexpr double firstRestartDelay = 1.0;
    static constexpr double longestRestartDelay = 30.0;

    // `onMessage` receives every parsed object on the main thread, its song
    // texts cut (songTextLength).
    MediaBridgeProcess(Scheduler &scheduler, MessageHandler onMessage, Files files = Files::bundled(),
                       qsizetype maximumLineLength = defaultMaximumLineLength);
    ~MediaBridgeProcess();
    MediaBridgeProcess(const MediaBridgeProcess &) = delete;
    MediaBridgeProcess &operator=(const MediaBridgeProcess &) = delete;

    void start();
    // Writes `command` and a line feed to the running child; lost when no
    // child runs. A child that has just ended never takes the app down.
    void send(const QString &command);
    // Closes the child's input and terminates it; nothing is started again.
    void stop();

    double restartDelay() const { return m_restartDelay; }
    // From a child's launch until its end has been handled.
    bool isChildRunning() const { return m_childRunning; }

private:
    struct LineReader;

    void launch();
    void childEnded(const QProcess *child);
    void deliver(const QJsonObject &object);

    Scheduler &m_scheduler;
    MessageHandler m_onMessage;
    Files m_files;
    bool m_stopped = false;
    bool m_childRunning = false;
    double m_restartDelay = firstRestartDelay;
    Delay m_relaunch;
    std::unique_ptr<QProcess> m_process;
    // Used on the worker only, which keeps it while a cut runs.
    std::shared_ptr<LineReader> m_reader;
    // Declared last, destroyed first: no parsed line reaches the rest once
    // its destruction began.
    Worker m_parser{QStringLiteral("quib.bridge.parse")};
};
