#include "Support/AtomicFile.h"
#include "Support/PosixFile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

namespace AtomicFile {

namespace {

// Far above any settings file; a backup of more is refused, not cut.
constexpr std::size_t backupLimit = 64 * 1024 * 1024;
// Links are followed as the system does, up to its own limit.
constexpr int maximumLinks = 40;

bool fail(FileError *error, FileError::Step step, const QString &path, int number)
{
    if (error)
        *error = FileError::fromNumber(step, path, number);
    return false;
}

// The file a write through `path` replaces: the end of a chain of links.
QString resolved(const QString &path)
{
    QFileInfo info(path);
    for (int links = 0; info.isSymLink() && links < maximumLinks; ++links)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

// Makes the rename itself durable. The data is already safe, so a failure
// here is not the write's failure.
void syncFolder(const QByteArray &folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

bool replace(const QString &path, const QByteArray &contents, std::optional<mode_t> mode, FileError *error)
{
    // The folder of the name given is created, not that of a link's
    // target: a link into a folder that is gone is a failure.
    const QString ownFolder = QFileInfo(path).absolutePath();
    std::error_code folderError;
    std::filesystem::create_directories(QFile::encodeName(ownFolder).toStdString(), folderError);
    if (folderError)
        return fail(error, FileError::Step::createFolder, ownFolder, folderError.value());
    const QString target = resolved(path);
    const QString folder = QFileInfo(target).absolutePath();
    const QByteArray targetName = QFile::encodeName(target);
    const mode_t permissions = mode ? *mode : PosixFile::mode(targetName.toStdString()).value_or(0600);
    QByteArray temporaryName = targetName + ".XXXXXX";
    const int descriptor = ::mkostemp(temporaryName.data(), O_CLOEXEC);
    if (descriptor < 0)
        return fail(error, FileError::Step::createFile, folder, errno);
    // The data must be on the disk before the rename: a buffered write that
    // fails later (a full disk) would otherwise leave an empty file in the
    // old one's place.
    bool written = ::fchmod(descriptor, permissions) == 0 && PosixFile::writeAll(descriptor, contents.constData(), std::size_t(contents.size()))
                   && ::fsync(descriptor) == 0;
    int number = errno;
    if (::close(descriptor) != 0 && written) {
        written = false;
        number = errno;
    }
    if (written && ::rename(temporaryName.constData(), targetName.constData()) != 0) {
        written = false;
        number = errno;
    }
    if (!written) {
        ::unlink(temporaryName.constData());
        return fail(error, FileError::Step::write, target, number);
    }
    syncFolder(QFile::encodeName(folder));
    return true;
}

} // namespace

bool write(const QString &path, const QByteArray &contents, FileError *error)
{
    return replace(path, contents, std::nullopt, error);
}

bool backUpOnce(const QString &path, const QString &backupPath, FileError *error)
{
    const std::string source = QFile::encodeName(path).toStdString();
    struct stat backup {};
    const bool hasBackup = ::stat(QFile::encodeName(backupPath).constData(), &backup) == 0;
    if (hasBackup && backup.st_size > 0)
        return true;
    const std::optional<mode_t> mode = PosixFile::mode(source);
    const PosixFile::ReadResult original = PosixFile::read(source, backupLimit);
    if (!original.contents) {
        if (original.error == ENOENT)
            return true;
        return fail(error, FileError::Step::read, path, original.error);
    }
    if (hasBackup && original.contents->empty())
        return true;
    return replace(backupPath, QByteArray::fromStdString(*original.contents), mode, error);
}

} // namespace AtomicFile
