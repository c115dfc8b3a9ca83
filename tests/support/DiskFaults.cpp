#include "DiskFaults.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // The default action of SIGXFSZ ends the process; ignored, the write
    // fails instead.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &m_previousAction);
    getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limited = m_previous;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_previous);
    sigaction(SIGXFSZ, &m_previousAction, nullptr);
}

SmallDisk::SmallDisk()
{
    m_mounted = m_folder.isValid() && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, "size=256k,mode=0755") == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    const QByteArray filler = QFile::encodeName(m_folder.filePath(QStringLiteral("filler")));
    const int descriptor = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const std::vector<char> block(4096, 'f');
    ssize_t written = 0;
    while ((written = ::write(descriptor, block.data(), block.size())) > 0) {
    }
    const bool full = written < 0 && errno == ENOSPC;
    ::close(descriptor);
    return full;
}

void SmallDisk::release()
{
    QFile::remove(m_folder.filePath(QStringLiteral("filler")));
}

std::string diskFaultName(const ::testing::TestParamInfo<DiskFault> &info)
{
    return info.param == DiskFault::fullDisk ? "FullDisk" : "FileSizeLimit";
}

void PrintTo(DiskFault fault, std::ostream *out)
{
    *out << (fault == DiskFault::fullDisk ? "a full disk" : "a file size limit");
}
