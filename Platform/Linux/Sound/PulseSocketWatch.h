#pragma once

#include "Platform/FolderWatch.h"

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

// Tells when the sound server's socket is there after a change in its
// folder, so that a server started after the app (or restarted later than
// the quick retries look) is reached at once instead of at the next of
// ever rarer attempts. Watches the socket's folder or, while that folder is
// missing (the server makes it), the nearest folder above it that exists.
// Main thread only.
class PulseSocketWatch {
public:
    // Where the client library looks for the server first: the first
    // address of PULSE_SERVER where it is a local socket ("unix:/path" or
    // "/path", for any machine or this one), else "native" in
    // PULSE_RUNTIME_PATH, else in the "pulse" folder of XDG_RUNTIME_DIR.
    // None where PULSE_SERVER names another kind of address (a TCP one) or
    // no runtime folder is set: only the attempts find such a server.
    static std::optional<QString> socketPath(const QProcessEnvironment &environment);

    // `appeared` is called (from the watch's notification, never inside
    // watch()) after each change in the socket's folder that
    // leaves the socket there (a server that restarts makes it again).
    explicit PulseSocketWatch(std::function<void()> appeared);

    // Starts watching for the socket at `path` (nothing new where it is
    // watched already); false where no folder on its way can be watched.
    bool watch(const QString &path);
    void stop();
    bool isWatching() const { return !m_socket.isEmpty() && m_folders.isWatching(); }
    // Watching, and the socket is not there: its coming will be told.
    bool waitsForSocket() const;

private:
    void changed();
    // Watches the deepest folder on the socket's way that exists.
    bool watchNearestFolder();

    std::function<void()> m_appeared;
    QString m_socket;
    QString m_folder;
    FolderWatch m_folders;
};
