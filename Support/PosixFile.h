#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

// File access through plain POSIX calls, with failures as values (an errno
// number) rather than exceptions or a stream's hidden state. Plain C++, so
// the Qt-free commands and the media framework use it too.
namespace PosixFile {

// Opening for reading that never blocks (O_NONBLOCK: a FIFO in the file's
// place would wait for a writer) and gives only a regular file: anything
// else is closed again, with EINVAL (EISDIR for a folder). The
// caller closes `descriptor`.
struct OpenResult {
    int descriptor = -1;
    int error = 0;
};
[[nodiscard]] OpenResult openForReading(const std::string &path);

// The whole of a regular file, at most `limit` bytes (EFBIG beyond), opened
// as above. A file that fails while it is read (a process under /proc that
// exits) gives an error, never part of it.
struct ReadResult {
    std::optional<std::string> contents;
    int error = 0;
};
[[nodiscard]] ReadResult read(const std::string &path, std::size_t limit);

// Writes all of `size` bytes to `descriptor`, through short writes and
// interruptions. False with errno set when the data did not all go out.
[[nodiscard]] bool writeAll(int descriptor, const char *data, std::size_t size);

// The permission bits of the file at `path` (following links), or none.
std::optional<mode_t> mode(const std::string &path);

} // namespace PosixFile
