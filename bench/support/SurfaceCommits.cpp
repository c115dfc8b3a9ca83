#include "SurfaceCommits.h"

#include "SurfaceCommitRecord.h"

#include <QFile>

#include <sys/mman.h>

SurfaceCommits::SurfaceCommits()
{
    QFile file(m_folder.filePath(QStringLiteral("commits")));
    if (!m_folder.isValid() || !file.open(QIODevice::ReadWrite) || !file.resize(sizeof(SurfaceCommitRecord)))
        return;
    // Zeroed, as the file was made: counts of none.
    void *memory = mmap(nullptr, sizeof(SurfaceCommitRecord), PROT_READ | PROT_WRITE, MAP_SHARED, file.handle(), 0);
    if (memory != MAP_FAILED)
        m_record = static_cast<SurfaceCommitRecord *>(memory);
}

SurfaceCommits::~SurfaceCommits()
{
    if (m_record)
        munmap(m_record, sizeof(SurfaceCommitRecord));
}

void SurfaceCommits::addTo(QProcessEnvironment &environment) const
{
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUIB_COMMIT_COUNTER));
    environment.insert(QStringLiteral("QUIB_BENCH_COMMITS"), m_folder.filePath(QStringLiteral("commits")));
}

qint64 SurfaceCommits::frames() const
{
    return m_record ? qint64(m_record->frames.load()) : 0;
}

qint64 SurfaceCommits::commits() const
{
    return m_record ? qint64(m_record->commits.load()) : 0;
}
