#include "Platform/Linux/FocusFilesWriter.h"

#include "Platform/FocusFiles.h"
#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Support/OutsideFile.h"

#include <QDir>

FocusFilesWriter::FocusFilesWriter(QString folder)
    : m_folder(std::move(folder))
{
}

FocusFilesWriter::~FocusFilesWriter()
{
    m_writes.waitForDone();
}

void FocusFilesWriter::makeFolder()
{
    if (!QDir().mkpath(m_folder))
        qCWarning(lcPlatform, "Quib: could not create the Focus folder %s", qPrintable(m_folder));
}

void FocusFilesWriter::write(bool doNotDisturb)
{
    m_writes.run([folder = m_folder, doNotDisturb] {
        const QDir dir(folder);
        // The modes first, so that an active assertion always finds its
        // mode.
        const std::pair<QString, QByteArray> files[] = {
            {dir.filePath(QString::fromLatin1(FocusFiles::modeConfigurationsName)), FocusFiles::modeConfigurations()},
            {dir.filePath(QString::fromLatin1(FocusFiles::assertionsName)), FocusFiles::assertions(doNotDisturb)},
        };
        for (const auto &[path, contents] : files) {
            // An unchanged file is left alone: rewriting it would read as
            // a change of mode to whoever watches the folder.
            if (OutsideFile::read(path) == contents)
                continue;
            FileError error;
            if (!AtomicFile::write(path, contents, &error))
                qCWarning(lcPlatform, "Quib: could not write the Focus file %s: %s", qPrintable(path), qPrintable(error.description()));
        }
    });
}
