#include "CompositorUser.h"

#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::optional<std::pair<uid_t, gid_t>> account(const char *name)
{
    if (const passwd *entry = getpwnam(name))
        return std::pair(entry->pw_uid, entry->pw_gid);
    return std::nullopt;
}

} // namespace

// Tests that start at the same time take turns: two useradd runs at once
// can both make the user, with different ids, and the files the first
// compositor made are then another user's.
std::optional<CompositorUser> CompositorUser::find(const char *name, QByteArray &errors)
{
    if (const auto existing = account(name))
        return CompositorUser(existing->first, existing->second);
    QLockFile turn(QDir::tempPath() + QStringLiteral("/quib-compositor-user.lock"));
    if (!turn.tryLock(60000)) {
        errors += "no turn to create the user " + QByteArray(name) + "\n";
        return std::nullopt;
    }
    if (const auto existing = account(name))
        return CompositorUser(existing->first, existing->second);
    QProcess useradd;
    useradd.setProcessChannelMode(QProcess::MergedChannels);
    useradd.start(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"),
                                              QStringLiteral("/nonexistent"), QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                                              QString::fromLatin1(name)});
    if (!waitForEnd(useradd, 30000))
        errors += "useradd did not finish\n";
    errors += useradd.readAll();
    const auto created = account(name);
    if (!created) {
        errors += "no user " + QByteArray(name) + " for the compositor\n";
        return std::nullopt;
    }
    return CompositorUser(created->first, created->second);
}

bool CompositorUser::own(const QString &path) const
{
    if (::chown(QFile::encodeName(path).constData(), m_uid, m_gid) != 0)
        return false;
    if (!QFileInfo(path).isDir())
        return true;
    for (const QFileInfo &entry : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!own(entry.filePath()))
            return false;
    }
    return true;
}

void CompositorUser::become(Rights rights) const
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0)
        ::_exit(126);
    if (rights == Rights::none) {
        if (::setuid(m_uid) != 0)
            ::_exit(126);
        return;
    }
    // Kept through the change of user, then handed on to the programs the
    // child runs (ambient): the compositor's wrapper starts the compositor.
    constexpr unsigned readProcesses = 1u << CAP_SYS_PTRACE;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct kept[_LINUX_CAPABILITY_U32S_3]{};
    kept[0] = {readProcesses, readProcesses, readProcesses};
    if (::prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0 || ::setuid(m_uid) != 0 || ::syscall(SYS_capset, &header, kept) != 0
        || ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_PTRACE, 0, 0) != 0)
        ::_exit(126);
}
