#include "Support/DiagnosticFile.h"
#include "Support/Log.h"
#include "Support/PosixFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace DiagnosticFile {

namespace {

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Why the open file may not be written, or nothing.
QString refusal(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return systemError(errno);
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a regular file");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("owned by another user");
    if (status.st_nlink != 1)
        return QStringLiteral("the file has other names");
    return {};
}

} // namespace

void write(const QString &path, const QByteArray &contents)
{
    // O_NONBLOCK: a FIFO in the file's place must not hold the writer.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    QString problem;
    if (descriptor < 0) {
        problem = errno == ELOOP ? QStringLiteral("a symbolic link") : systemError(errno);
    } else {
        problem = refusal(descriptor);
        if (problem.isEmpty()
            && (::fchmod(descriptor, 0600) != 0 || ::ftruncate(descriptor, 0) != 0
                || !PosixFile::writeAll(descriptor, contents.constData(), std::size_t(contents.size()))))
            problem = systemError(errno);
        ::close(descriptor);
    }
    if (!problem.isEmpty())
        qCWarning(lcApp, "Quib: did not write the diagnostic file %s: %s", qPrintable(path), qPrintable(problem));
}

} // namespace DiagnosticFile
