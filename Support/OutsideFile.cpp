#include "Support/OutsideFile.h"

#include "Support/Log.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OutsideFile {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool open(QFile &file, const QString &path, QString *error)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        qCWarning(lcApp, "Quib: %s is not a regular file; it is not read", qPrintable(path));
        return fail(error, QStringLiteral("not a regular file"));
    }
    file.setFileName(path);
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return fail(error, file.errorString());
    }
    return true;
}

std::optional<QByteArray> read(const QString &path, qint64 limit, QString *error)
{
    QFile file;
    if (!open(file, path, error))
        return std::nullopt;
    const auto tooLarge = [&] {
        qCWarning(lcApp, "Quib: %s is larger than %lld bytes; it is not read", qPrintable(path), static_cast<long long>(limit));
        fail(error, QStringLiteral("larger than %1 bytes").arg(limit));
        return std::nullopt;
    };
    if (file.size() > limit)
        return tooLarge();
    // Read to the end rather than to the size taken: the file may grow.
    QByteArray contents;
    contents.reserve(file.size());
    char chunk[64 * 1024];
    for (;;) {
        const qint64 count = file.read(chunk, sizeof chunk);
        if (count < 0) {
            fail(error, file.errorString());
            return std::nullopt;
        }
        if (count == 0)
            break;
        contents.append(chunk, count);
        if (contents.size() > limit)
            return tooLarge();
    }
    return contents;
}

} // namespace OutsideFile
