#include "NowPlaying/MediaBridgeProcess.h"

#include "Support/ChildEnvironment.h"
#include "Support/Log.h"
#include "Support/Resources.h"
#include "Support/Text.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>

namespace {

// A song's texts as a player sent them, cut here, off the main thread,
// before anything lays them out: nothing on the main thread shapes a text
// whose length another program chose.
QJsonObject withSongTextsCut(QJsonObject message)
{
    for (const QString &key : {QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("album")}) {
        const QJsonValue value = message.value(key);
        if (value.isString())
            message.insert(key, Text::prefixGraphemes(value.toString(), MediaBridgeProcess::songTextLength));
    }
    return message;
}

} // namespace

// Lives on the worker: only its work touches it, one at a time.
struct MediaBridgeProcess::LineReader {
    const qsizetype maximumLineLength;
    QByteArray buffer;
    // Inside a line that grew past the limit: skip up to its line feed.
    bool skippingLongLine = false;

    // For the next child: what the last one left unfinished is dropped.
    void restart()
    {
        buffer.clear();
        skippingLongLine = false;
    }

    // Cuts `chunk` into lines and returns the objects among them, in order.
    QList<QJsonObject> consume(const QByteArray &chunk)
    {
        qsizetype start = 0;
        if (skippingLongLine) {
            const qsizetype end = chunk.indexOf('\n');
            if (end < 0)
                return {};
            skippingLongLine = false;
            start = end + 1;
        }
        buffer.append(chunk.constData() + start, chunk.size() - start);

        QList<QJsonObject> objects;
        qsizetype lineStart = 0;
        for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', lineStart)) {
            const QByteArrayView line(buffer.constData() + lineStart, end - lineStart);
            lineStart = end + 1;
            if (line.isEmpty() || line.size() > maximumLineLength)
                continue;
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
            if (error.error == QJsonParseError::NoError && document.isObject())
                objects.append(withSongTextsCut(document.object()));
        }
        buffer.remove(0, lineStart);
        if (buffer.size() > maximumLineLength) {
            buffer.clear();
            skippingLongLine = true;
        }
        return objects;
    }
};

MediaBridgeProcess::Files MediaBridgeProcess::Files::bundled()
{
    return Files{Resources::sharePath(QStringLiteral("bridge.pl")), Resources::libraryPath(QStringLiteral("libQuibMediaBridge.so"))};
}

MediaBridgeProcess::MediaBridgeProcess(Scheduler &scheduler, MessageHandler onMessage, Files files, qsizetype maximumLineLength)
    : m_scheduler(scheduler)
    , m_onMessage(std::move(onMessage))
    , m_files(std::move(files))
    , m_relaunch(scheduler)
    , m_reader(std::make_shared<LineReader>(LineReader{.maximumLineLength = maximumLineLength, .buffer = {}}))
{
}

MediaBridgeProcess::~MediaBridgeProcess()
{
    m_stopped = true;
    if (!m_process)
        return;
    m_process->disconnect();
    // A bridge ends by itself when its input closes; give it a moment.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(1000)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void MediaBridgeProcess::start()
{
    m_stopped = false;
    launch();
}

void MediaBridgeProcess::launch()
{
    if (!QFileInfo::exists(m_files.script) || !QFileInfo::exists(m_files.library)) {
        qCWarning(lcMedia, "Quib: media bridge files are missing from the app bundle");
        return;
    }
    if (m_process) {
        m_process->disconnect();
        // It may be inside one of its own signals.
        m_process.release()->deleteLater();
    }
    m_process = std::make_unique<QProcess>();
    QProcess *process = m_process.get();
    // Chunks are cut in order, this child's after the last one's.
    m_parser.run([reader = m_reader] { reader->restart(); });

    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [this, process] {
        const QByteArray chunk = process->readAllStandardOutput();
        if (chunk.isEmpty())
            return;
        m_parser.run([reader = m_reader, chunk] { return reader->consume(chunk); },
                     [this](const QList<QJsonObject> &objects) {
                         for (const QJsonObject &object : objects)
                             deliver(object);
                     });
    });
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process] {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(process->readAllStandardError());
        if (!decoder.hasError() && !text.isEmpty())
            qCWarning(lcMedia, "Quib bridge: %s", qPrintable(text));
    });
    QObject::connect(process, &QProcess::finished, process, [this, process] {
        // Handled behind the child's last chunks, so that an object it wrote
        // just before ending has reset the delay.
        m_parser.run([] {}, [this, child = QPointer<QProcess>(process)] { childEnded(child); });
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            qCWarning(lcMedia, "Quib: could not start media bridge: %s", qPrintable(process->errorString()));
    });
    process->setProcessEnvironment(ChildEnvironment::forPrograms());
    process->start(QStringLiteral("/usr/bin/perl"), {m_files.script, m_files.library});
    m_childRunning = true;
}

void MediaBridgeProcess::childEnded(const QProcess *child)
{
    // A child stopped and replaced by a new launch meanwhile (null once
    // deleted): its end is old news.
    if (child != m_process.get())
        return;
    m_childRunning = false;
    if (m_stopped)
        return;
    const double delay = m_restartDelay;
    m_restartDelay = std::min(delay * 2, longestRestartDelay);
    m_relaunch.start(delay, [this] { launch(); });
}

void MediaBridgeProcess::deliver(const QJsonObject &object)
{
    m_restartDelay = firstRestartDelay;
    m_onMessage(object);
}

void MediaBridgeProcess::send(const QString &command)
{
    // A child still starting takes the bytes too: QProcess holds them until
    // its input pipe is writable, so a command sent right after a launch is
    // not lost.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_process->write((command + u'\n').toUtf8());
}

void MediaBridgeProcess::stop()
{
    m_stopped = true;
    m_relaunch.cancel();
    if (!m_process)
        return;
    m_process->closeWriteChannel();
    m_process->terminate();
}
