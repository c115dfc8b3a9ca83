#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <optional>

// The unprivileged user a compositor or a screen locker runs as when the
// test runs as root: sway refuses root, KWin's session is a user's, and
// xscreensaver never locks for root. Created for the
// purpose (a system user without a home) when missing. The test's own
// clients keep the test's user and reach the compositor through its
// socket's path.
class CompositorUser {
public:
    // What the compositor keeps of root's rights.
    enum class Rights {
        none,
        // Reading other users' processes, as the owner of those processes
        // could: KWin identifies each client by the executable in
        // /proc/PID/exe, and a test's clients run as root.
        readProcesses,
    };

    // The user `name`, created when missing; none (with the reason in
    // `errors`) when it cannot be.
    static std::optional<CompositorUser> find(const char *name, QByteArray &errors);

    uid_t uid() const { return m_uid; }
    // Gives `path` and what it holds to the user.
    [[nodiscard]] bool own(const QString &path) const;
    // In a child process before its program starts (a QProcess child
    // process modifier): becomes the user with `rights`, and ends the child
    // at once when it cannot.
    void become(Rights rights) const;

private:
    CompositorUser(uid_t uid, gid_t gid)
        : m_uid(uid)
        , m_gid(gid)
    {
    }

    uid_t m_uid;
    gid_t m_gid;
};
