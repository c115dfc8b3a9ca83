#include "Fifo.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

Fifo::Fifo(QString path)
    : m_path(std::move(path))
    , m_created(::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0)
{
}

Fifo::~Fifo()
{
    release();
}

bool Fifo::release(const QString &path)
{
    // Opening to write without blocking succeeds only while a reader waits.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}
