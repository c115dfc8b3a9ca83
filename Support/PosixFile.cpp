#include "Support/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace PosixFile {

OpenResult openForReading(const std::string &path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return {-1, errno};
    struct stat status {};
    int error = 0;
    if (::fstat(descriptor, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    if (error == 0)
        return {descriptor, 0};
    ::close(descriptor);
    return {-1, error};
}

ReadResult read(const std::string &path, std::size_t limit)
{
    const OpenResult file = openForReading(path);
    if (file.descriptor < 0)
        return {std::nullopt, file.error};
    ReadResult result;
    std::string contents;
    // Files under /proc report no size: read until the end.
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(file.descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result.error = errno;
            break;
        }
        if (count == 0) {
            result.contents = std::move(contents);
            break;
        }
        if (contents.size() + static_cast<std::size_t>(count) > limit) {
            result.error = EFBIG;
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(file.descriptor);
    return result;
}

bool writeAll(int descriptor, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t count = ::write(descriptor, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        // A write that stored nothing would repeat forever.
        if (count == 0) {
            errno = EIO;
            return false;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

std::optional<mode_t> mode(const std::string &path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_mode & 0777;
}

} // namespace PosixFile
