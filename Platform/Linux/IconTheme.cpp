#include "Platform/Linux/IconTheme.h"

#include "Support/OutsideFile.h"

#include <QFile>

#include <glib.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

const QString fallbackTheme = QStringLiteral("hicolor");

// A name that stays inside the folder it is joined to: no separator, no
// climbing.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
}

// A folder below a theme's own, as an index names it.
bool isRelativeInside(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    for (const QString &part : path.split(u'/'))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// Whether a regular file is there (following links): a FIFO, a device or a
// folder under an icon's name is no icon.
bool isRegularFile(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isFolder(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

using KeyFile = std::unique_ptr<GKeyFile, decltype(&g_key_file_free)>;

// The index at `path` when it reads and parses as one.
KeyFile readIndex(const QString &path)
{
    KeyFile file(nullptr, &g_key_file_free);
    const std::optional<QByteArray> contents = OutsideFile::read(path, IconTheme::largestIndex);
    if (!contents)
        return file;
    file.reset(g_key_file_new());
    g_key_file_set_list_separator(file.get(), ',');
    if (!g_key_file_load_from_data(file.get(), contents->constData(), gsize(contents->size()), G_KEY_FILE_NONE, nullptr)
        || !g_key_file_has_group(file.get(), "Icon Theme"))
        file.reset();
    return file;
}

QStringList stringList(GKeyFile *file, const char *group, const char *key)
{
    QStringList list;
    gsize length = 0;
    gchar **values = g_key_file_get_string_list(file, group, key, &length, nullptr);
    for (gsize i = 0; i < length; ++i) {
        const QString value = QString::fromUtf8(values[i]).trimmed();
        if (!value.isEmpty())
            list.append(value);
    }
    g_strfreev(values);
    return list;
}

std::optional<int> integer(GKeyFile *file, const char *group, const char *key)
{
    GError *error = nullptr;
    const int value = g_key_file_get_integer(file, group, key, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return value;
}

} // namespace

bool IconTheme::Directory::matches(int pixels) const
{
    if (scale != 1)
        return false;
    switch (type) {
    case Type::fixed:
        return size == pixels;
    case Type::scalable:
        return minimumSize <= pixels && pixels <= maximumSize;
    case Type::threshold:
        return size - threshold <= pixels && pixels <= size + threshold;
    }
    return false;
}

int IconTheme::Directory::distance(int pixels) const
{
    switch (type) {
    case Type::fixed:
        return std::abs(size * scale - pixels);
    case Type::scalable:
        if (pixels < minimumSize * scale)
            return minimumSize * scale - pixels;
        if (pixels > maximumSize * scale)
            return pixels - maximumSize * scale;
        return 0;
    case Type::threshold:
        if (pixels < (size - threshold) * scale)
            return (size - threshold) * scale - pixels;
        if (pixels > (size + threshold) * scale)
            return pixels - (size + threshold) * scale;
        return 0;
    }
    return INT_MAX;
}

IconTheme IconTheme::load(const Folders &folders)
{
    IconTheme theme;
    theme.m_folders = folders;
    // The workspace draws scalable icons itself.
    theme.m_extensions = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("xpm")};
    QStringList seen;
    if (isPlainName(folders.themeName))
        theme.addTheme(folders.themeName, seen);
    theme.addTheme(fallbackTheme, seen);
    return theme;
}

void IconTheme::addTheme(const QString &name, QStringList &seen)
{
    if (!isPlainName(name) || seen.contains(name))
        return;
    seen.append(name);
    Theme theme;
    KeyFile index(nullptr, &g_key_file_free);
    for (const QString &path : m_folders.themePaths) {
        const QString folder = path + u'/' + name;
        if (!isFolder(folder))
            continue;
        theme.folders.append(folder);
        // The first index that reads describes the theme in every folder.
        if (!index)
            index = readIndex(folder + QStringLiteral("/index.theme"));
    }
    if (!index)
        return;
    QStringList names = stringList(index.get(), "Icon Theme", "Directories") + stringList(index.get(), "Icon Theme", "ScaledDirectories");
    for (const QString &path : names) {
        const QByteArray group = path.toUtf8();
        const std::optional<int> size = integer(index.get(), group.constData(), "Size");
        if (!isRelativeInside(path) || !size || *size <= 0)
            continue;
        Directory directory;
        directory.path = path;
        directory.size = *size;
        directory.minimumSize = integer(index.get(), group.constData(), "MinSize").value_or(*size);
        directory.maximumSize = integer(index.get(), group.constData(), "MaxSize").value_or(*size);
        directory.threshold = integer(index.get(), group.constData(), "Threshold").value_or(2);
        directory.scale = std::max(1, integer(index.get(), group.constData(), "Scale").value_or(1));
        gchar *type = g_key_file_get_string(index.get(), group.constData(), "Type", nullptr);
        if (type && std::string_view(type) == "Fixed")
            directory.type = Directory::Type::fixed;
        else if (type && std::string_view(type) == "Scalable")
            directory.type = Directory::Type::scalable;
        g_free(type);
        theme.directories.push_back(directory);
    }
    const QStringList inherited = stringList(index.get(), "Icon Theme", "Inherits");
    index.reset();
    m_chain.push_back(std::move(theme));
    for (const QString &parent : inherited)
        addTheme(parent, seen);
}

std::optional<QString> IconTheme::find(const QString &iconName, int pixels) const
{
    if (!isPlainName(iconName))
        return std::nullopt;
    for (const Theme &theme : m_chain) {
        if (auto found = lookUp(theme, iconName, pixels))
            return found;
    }
    return loose(iconName);
}

std::optional<QString> IconTheme::lookUp(const Theme &theme, const QString &iconName, int pixels) const
{
    // The first file of a matching size wins; failing that, the first of
    // the nearest size.
    std::optional<QString> nearest;
    int nearestDistance = INT_MAX;
    for (const Directory &directory : theme.directories) {
        for (const QString &folder : theme.folders) {
            for (const QString &extension : m_extensions) {
                const QString path = folder + u'/' + directory.path + u'/' + iconName + u'.' + extension;
                if (!isRegularFile(path))
                    continue;
                if (directory.matches(pixels))
                    return path;
                if (const int distance = directory.distance(pixels); distance < nearestDistance) {
                    nearest = path;
                    nearestDistance = distance;
                }
            }
        }
    }
    return nearest;
}

std::optional<QString> IconTheme::loose(const QString &iconName) const
{
    for (const QStringList &paths : {m_folders.themePaths, m_folders.loosePaths}) {
        for (const QString &folder : paths) {
            for (const QString &extension : m_extensions) {
                const QString path = folder + u'/' + iconName + u'.' + extension;
                if (isRegularFile(path))
                    return path;
            }
        }
    }
    return std::nullopt;
}
