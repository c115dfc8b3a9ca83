#include "Support/OutsideFile.h"

#include "Support/Log.h"
#include "Support/PosixFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace OutsideFile {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// PosixFile's errors for a path that holds something else than a regular
// file.
bool isNotRegular(int number)
{
    return number == EINVAL || number == EISDIR;
}

void logNotRegular(const QString &path)
{
    qCWarning(lcApp, "Quib: %s is not a regular file; it is not read", qPrintable(path));
}

} // namespace

bool open(QFile &file, const QString &path, QString *error)
{
    const PosixFile::OpenResult opened = PosixFile::openForReading(QFile::encodeName(path).toStdString());
    if (opened.descriptor < 0) {
        if (isNotRegular(opened.error)) {
            logNotRegular(path);
            return fail(error, QStringLiteral("not a regular file"));
        }
        return fail(error, QString::fromLocal8Bit(std::strerror(opened.error)));
    }
    file.setFileName(path);
    if (!file.open(opened.descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.descriptor);
        return fail(error, file.errorString());
    }
    return true;
}

std::optional<QByteArray> read(const QString &path, qint64 limit, FileError *error)
{
    const PosixFile::ReadResult result = PosixFile::read(QFile::encodeName(path).toStdString(), static_cast<std::size_t>(std::max<qint64>(limit, 0)));
    if (result.contents)
        return QByteArray::fromStdString(*result.contents);
    FileError failure = FileError::fromNumber(FileError::Step::read, path, result.error);
    if (isNotRegular(result.error)) {
        logNotRegular(path);
        failure = FileError::notRegularFile(path);
    } else if (result.error == EFBIG) {
        qCWarning(lcApp, "Quib: %s is larger than %lld bytes; it is not read", qPrintable(path), static_cast<long long>(limit));
        failure = FileError::tooLarge(path, limit);
    }
    if (error)
        *error = failure;
    return std::nullopt;
}

} // namespace OutsideFile
