#include "Platform/Linux/XdgLoginItems.h"

#include "Support/AtomicFile.h"
#include "Support/OutsideFile.h"

#include <QFile>
#include <QPointer>

#include <glib.h>

#include <cerrno>
#include <memory>

#include <unistd.h>

namespace {

// `executable` as the Exec key's one argument: in double quotes, with the
// characters that the quotes do not protect escaped, then the backslashes
// escaped again as the key's string value needs, and `%` doubled so it is
// no field code.
QString execArgument(const QString &executable)
{
    QString quoted;
    for (const QChar c : executable) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

} // namespace

XdgLoginItems::XdgLoginItems(QString entryPath, QString executable)
    : m_entryPath(std::move(entryPath))
    , m_executable(std::move(executable))
{
}

XdgLoginItems::~XdgLoginItems()
{
    // A change asked for is made; its answer is dropped.
    m_files.waitForDone();
}

QString XdgLoginItems::entryPath(const QString &configFolder, const QString &applicationId)
{
    return configFolder + QStringLiteral("/autostart/") + applicationId + QStringLiteral(".desktop");
}

// The comment and the icon are the launcher entry's, which the build
// defines for this file.
QByteArray XdgLoginItems::entryContents(const QString &executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quib\n"
                          "Comment=%2\n"
                          "Exec=%1\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(executable), QStringLiteral(QUIB_LAUNCHER_COMMENT), QStringLiteral(QUIB_LAUNCHER_ICON))
        .toUtf8();
}

bool XdgLoginItems::isEnabled(const QString &path)
{
    const std::optional<QByteArray> contents = OutsideFile::read(path);
    if (!contents)
        return false;
    const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), &g_key_file_free);
    if (!g_key_file_load_from_data(file.get(), contents->constData(), gsize(contents->size()), G_KEY_FILE_NONE, nullptr))
        return false;
    if (!g_key_file_has_group(file.get(), "Desktop Entry"))
        return false;
    // A missing or unreadable key leaves the entry shown.
    return !g_key_file_get_boolean(file.get(), "Desktop Entry", "Hidden", nullptr);
}

template <typename Result>
void XdgLoginItems::run(std::function<Result()> work, QObject *context, std::function<void(Result)> answer)
{
    // Read on the main thread only.
    m_files.run(std::move(work), [context = QPointer<QObject>(context), answer = std::move(answer)](Result result) {
        if (context)
            answer(std::move(result));
    });
}

void XdgLoginItems::readStatus(QObject *context, std::function<void(bool)> answer)
{
    run<bool>([path = m_entryPath] { return isEnabled(path); }, context, std::move(answer));
}

void XdgLoginItems::setEnabled(bool on, QObject *context, std::function<void(Error)> answer)
{
    run<Error>(
        [on, path = m_entryPath, executable = m_executable]() -> Error {
            if (on) {
                FileError error;
                if (!AtomicFile::write(path, entryContents(executable), &error))
                    return error;
                return std::nullopt;
            }
            // No entry is what was asked for.
            if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
                return FileError::fromNumber(FileError::Step::remove, path, errno);
            return std::nullopt;
        },
        context, std::move(answer));
}
