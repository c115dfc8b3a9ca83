#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The socket where a Wayland client finds the session's compositor, as
// libwayland finds it: WAYLAND_DISPLAY, an absolute path or a name in
// XDG_RUNTIME_DIR, else "wayland-0" there.
class CompositorSocket {
public:
    // From the two variables' values; none where the name is relative and
    // no runtime folder is set.
    static std::optional<QString> path(const QByteArray &waylandDisplay, const QByteArray &runtimeFolder);
    // From the environment of now.
    static std::optional<QString> ofSession();

    // Whether a compositor listens at `path` now, ready to take a
    // connection (KWin's wrapper holds its socket while KWin starts again):
    // one connection made without blocking, closed at once. Never waits.
    static bool listens(const QString &path);
};
