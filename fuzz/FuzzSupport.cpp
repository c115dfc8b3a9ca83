#include "FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

namespace {

// In memory where the system has a memory file system: the targets that
// read files write them for every input, and on a busy disk each open,
// truncation and sync of a file there waits for milliseconds.
QTemporaryDir &scratch()
{
    static const QString memory = QStringLiteral("/dev/shm");
    static QTemporaryDir folder((QFileInfo(memory).isWritable() ? memory : QDir::tempPath()) + QStringLiteral("/quib-fuzz-XXXXXX"));
    return folder;
}

QString &dictionary()
{
    static QString path;
    return path;
}

} // namespace

// Called once by libFuzzer before the first input.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Bad input is expected: its log lines would only slow the run down.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QString root = scratch().path();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString folder = root + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        qputenv(name, folder.toUtf8());
    }
    static QApplication application(*argc, *argv);
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-dict=", 6) == 0)
            dictionary() = QString::fromLocal8Bit((*argv)[i] + 6);
    }
    return 0;
}

namespace Fuzz {

QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QStringList strings(const std::uint8_t *data, std::size_t size)
{
    QStringList result;
    for (const QByteArray &part : bytes(data, size).split('\0'))
        result.append(QString::fromUtf8(part));
    return result;
}

QString scratchFolder()
{
    static const QString folder = [] {
        const QString path = scratch().path() + QStringLiteral("/work");
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
}

QString dictionaryPath()
{
    return dictionary();
}

} // namespace Fuzz
