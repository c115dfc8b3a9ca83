#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <signal.h>
#include <sys/resource.h>

// Writes that fail the way a full or failing disk makes them fail, to show
// that a failed write is seen and loses nothing.

// While it exists, no file of this process grows past `bytes`: a write past
// it stores what fits and then fails (EFBIG), on every thread. Runs
// anywhere, without privileges.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous {};
    struct sigaction m_previousAction {};
};

// A small memory file system mounted on a temporary folder, which can be
// filled to the last byte (ENOSPC). Mounting needs root; isMounted() says
// whether it worked.
class SmallDisk {
public:
    SmallDisk();
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder.path(); }
    // Takes every free byte; false when the disk could not be filled.
    bool fill();
    // Gives the bytes back.
    void release();

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

// The two ways a test makes the disk refuse a write, for tests that run
// once with each.
enum class DiskFault { fullDisk, fileSizeLimit };

std::string diskFaultName(const ::testing::TestParamInfo<DiskFault> &info);
void PrintTo(DiskFault fault, std::ostream *out);
